/* The one translation unit that holds stb's PNG writer: for the renderer's screenshots
   (png.cpp), the course compiler's atlases and the tests' fixtures. Bundle files are never
   read by it: their decoders are in src/decoders. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
