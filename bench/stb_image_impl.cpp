// The one translation unit that holds stb_image's code, GIF reading only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include <stb/stb_image.h>
