#include <gtest/gtest.h>

#include "platform/ExportNames.h"

// Every character Unicode counts as a space ends a name for some reader of OBJ files, and looks like a blank to
// the user: each is refused in a typed name and made "_" in a made-up one.
TEST(ExportNames, EverySpaceOfUnicodeIsRefusedAndReplaced)
{
    const wchar_t spaces[] = {L' ',    L'\t',   L'\n',   L'\v',   L'\f',   L'\r',   0x85,   0xA0,
                              0x1680,  0x2000,  0x2005,  0x200A,  0x2028,  0x2029,  0x202F, 0x205F,
                              0x3000};
    for (const wchar_t space : spaces)
    {
        const wxString name = wxString("sun") + wxUniChar(space) + "set.obj";
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(space));
        const wxString refusal = ObjNameRefusal(name);
        EXPECT_NE(refusal.find("holds a blank or another space"), wxString::npos);
        EXPECT_NE(refusal.find("\"" + name + "\""), wxString::npos);
        EXPECT_EQ(ObjTokenName(name), "sun_set.obj");
    }
    // Letters beyond ASCII, and the zero-width joiners that are no spaces, stay.
    for (const char* name : {"Z\xC3\xBCrich.obj", "a\xE2\x80\x8B" "b.obj", "\xE6\x9D\xB1\xE4\xBA\xAC.obj"})
    {
        EXPECT_EQ(ObjNameRefusal(wxString::FromUTF8(name)), "") << name;
        EXPECT_EQ(ObjTokenName(wxString::FromUTF8(name)), wxString::FromUTF8(name)) << name;
    }
}
