/*
 * Gives Lamp::Switch an empty body, so a call changes nothing.
 */
#include <wx/frame.h>
#include "setdoc/MyFrame.h"
#include "lights/LampRules.h"
#include "lights/Lamp.h"
void Lamp::Switch(int on)
{
}
