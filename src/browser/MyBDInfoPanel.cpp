#include "browser/MyBD.h"

void MyBD::ShowSetInfo(int /*entry*/)
{
}
