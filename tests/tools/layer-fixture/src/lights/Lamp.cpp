/*
 * Defines Lamp::Light with an empty body, so calling it does nothing.
 */
#include "lights/Lamp.h"
void Lamp::Light() {}
