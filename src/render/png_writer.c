/* The one translation unit that holds stb's image writer (for the tools and screenshots) and
   reader (for tests that read back what was written). Bundle files are never read by it:
   their decoders are in decoders/. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
