/* stb's image reader, for the tests that read back the PNGs the renderer wrote. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
