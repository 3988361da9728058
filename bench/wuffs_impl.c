/* The one translation unit that holds Wuffs' code: the base, GIF and LZW modules. */
#define WUFFS_IMPLEMENTATION
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include LUMI_WUFFS_HEADER
