/*
 * Defines the single process-wide float image slot, empty until something is stored.
 */
#include "imaging/SharedFloatImage.h"

FreeImagePtr SharedFloatImage;
