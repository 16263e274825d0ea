#include <gtest/gtest.h>

#include <functional>

#include "document/LightList.h"
#include "document/SetFileReader.h"

namespace {

void ExpectArraysHold(const LightList& list, size_t count)
{
    EXPECT_EQ(list.m_lightCount, static_cast<int>(count));
    EXPECT_EQ(list.lightName.size(), count);
    EXPECT_EQ(list.lightRed.size(), count);
    EXPECT_EQ(list.lightGreen.size(), count);
    EXPECT_EQ(list.lightBlue.size(), count);
    EXPECT_EQ(list.lightMulti.size(), count);
    EXPECT_EQ(list.lightU.size(), count);
    EXPECT_EQ(list.lightV.size(), count);
    EXPECT_EQ(list.lightComment.size(), count);
}

// Light i holds values made from i, so a light's values can be followed when it moves.
LightList ThreeLights()
{
    LightList list;
    for (int i = 0; i < 3; ++i)
        list.AddLight(wxString::Format("L%d", i), 10 * i, 20 * i, 30 * i, 1.5 * i, 0.1 * i, 0.2 * i,
                      wxString::Format("c%d", i));
    return list;
}

}  // namespace

TEST(LightList, FirstLightOfAnEmptyListIsTheSun)
{
    LightList list;
    list.AddLight("Key", 300, -2, 7, 1.5, 0.25, 0.75, "warm");
    EXPECT_EQ(list.m_currentLight, 0);
    list.AddLight("Fill", 1, 2, 3, 0.5, 0.1, 0.2, "");

    ExpectArraysHold(list, 2);
    EXPECT_EQ(list.lightName[0], "Sun");
    EXPECT_EQ(list.lightName[1], "Fill");
    EXPECT_EQ(list.m_currentLight, 1);
    // Values are kept as given, out-of-range colours included.
    EXPECT_EQ(list.lightRed[0], 300);
    EXPECT_EQ(list.lightGreen[0], -2);
    EXPECT_EQ(list.lightBlue[0], 7);
    EXPECT_EQ(list.lightMulti[0], 1.5);
    EXPECT_EQ(list.lightU[0], 0.25);
    EXPECT_EQ(list.lightV[0], 0.75);
    EXPECT_EQ(list.lightComment[0], "warm");
}

TEST(LightList, ClearLightsLeavesNoCurrentSelectedOrPlacingLightAndTheNextLightIsTheSunAgain)
{
    LightList list = ThreeLights();
    list.m_selectedLight = 2;
    list.m_placingLight = 1;
    list.ClearLights();

    ExpectArraysHold(list, 0);
    EXPECT_EQ(list.m_currentLight, -1);
    EXPECT_EQ(list.m_selectedLight, -1);
    EXPECT_EQ(list.m_placingLight, -1);

    list.AddLight("Light", 0, 0, 0, 0, 0, 0, "");
    EXPECT_EQ(list.lightName[0], "Sun");
    EXPECT_EQ(list.m_currentLight, 0);
}

TEST(LightList, DeletingTheMiddleLightMovesTheLastDownInEveryArray)
{
    LightList list = ThreeLights();
    list.m_selectedLight = 1;
    list.DeleteLight(1);

    ExpectArraysHold(list, 2);
    EXPECT_EQ(list.lightName[1], "L2");
    EXPECT_EQ(list.lightRed[1], 20);
    EXPECT_EQ(list.lightGreen[1], 40);
    EXPECT_EQ(list.lightBlue[1], 60);
    EXPECT_EQ(list.lightMulti[1], 3.0);
    EXPECT_EQ(list.lightU[1], 0.1 * 2);
    EXPECT_EQ(list.lightV[1], 0.2 * 2);
    EXPECT_EQ(list.lightComment[1], "c2");
    EXPECT_EQ(list.lightName[0], "Sun");
    // The editors must not go on changing the light that slid into the old place.
    EXPECT_EQ(list.m_selectedLight, -1);
}

TEST(LightList, DeletingOutsideTheListRemovesNothingButStillDropsTheSelection)
{
    for (int index : {-1, 3, 100})
    {
        SCOPED_TRACE(index);
        LightList list = ThreeLights();
        list.m_selectedLight = 0;
        list.DeleteLight(index);
        ExpectArraysHold(list, 3);
        EXPECT_EQ(list.lightName[2], "L2");
        EXPECT_EQ(list.m_selectedLight, -1);
    }

    LightList list = ThreeLights();
    for (int i = 0; i < 3; ++i)
        list.DeleteLight(0);
    ExpectArraysHold(list, 0);
    list.DeleteLight(0);
    ExpectArraysHold(list, 0);
}

// A light key before any light section, or after the list was cleared, has no light to go to.
TEST(LightList, SettersChangeNothingWithoutACurrentLight)
{
    const std::function<void(LightList&)> setters[] = {
        [](LightList& l) { l.SetColor(1, 2, 3); },  [](LightList& l) { l.SetMulti(4.0); },
        [](LightList& l) { l.SetU(0.5); },          [](LightList& l) { l.SetV(0.5); },
        [](LightList& l) { l.SetLightName("x"); }, [](LightList& l) { l.SetLightComment("y"); },
    };
    for (size_t i = 0; i < std::size(setters); ++i)
    {
        SCOPED_TRACE(i);
        LightList empty;
        setters[i](empty);
        ExpectArraysHold(empty, 0);

        LightList cleared = ThreeLights();
        cleared.ClearLights();
        setters[i](cleared);
        ExpectArraysHold(cleared, 0);

        // A current light left behind by a deletion further up the list is refused too.
        LightList shrunk = ThreeLights();
        shrunk.DeleteLight(0);
        ASSERT_EQ(shrunk.m_currentLight, 2);
        setters[i](shrunk);
        ExpectArraysHold(shrunk, 2);
    }
}

TEST(LightList, SettersFillTheCurrentLightAndKeepTextAsGiven)
{
    LightList list = ThreeLights();
    list.AddLight("Light", 0, 0, 0, 0, 0, 0, "");
    list.SetColor(256, -1, 17);
    list.SetMulti(-2.5);
    list.SetU(1.25);
    list.SetV(-0.5);
    list.SetLightName("50%d %s");
    list.SetLightComment(wxString::FromUTF8("Süd %n"));

    EXPECT_EQ(list.lightRed[3], 256);
    EXPECT_EQ(list.lightGreen[3], -1);
    EXPECT_EQ(list.lightBlue[3], 17);
    EXPECT_EQ(list.lightMulti[3], -2.5);
    EXPECT_EQ(list.lightU[3], 1.25);
    EXPECT_EQ(list.lightV[3], -0.5);
    EXPECT_EQ(list.lightName[3], "50%d %s");
    EXPECT_EQ(list.lightComment[3], wxString::FromUTF8("Süd %n"));
    EXPECT_EQ(list.lightName[2], "L2");  // the others stay
}

namespace {

// Counts how often the window would hear of a change of the number of lights.
struct CountingLightList : LightList
{
    int told = 0;

protected:
    void LightCountChanged() override { ++told; }
};

}  // namespace

// The lights of a set file go in at once: each as AddLight and the setters of its keys would leave it, and the
// window hears of them once, however many there are.
TEST(LightList, ReadLightsGoInAsOneByOneAndTheWindowHearsOnce)
{
    std::vector<ReadLight> read(4);
    read[0].sectionName = "Light";  // a light before the sun's section is the sun all the same
    read[1].sectionName = "Light";
    read[1].name = wxString("Lamp %s");
    read[1].colour = ColourTriple{300, -2, 7};
    read[1].multi = 2.5;
    read[1].u = 0.25;
    read[1].v = 0.75;
    read[1].comment = wxString("by the door");
    read[2].sectionName = "Sun";
    read[3].sectionName = "Light";
    read[3].name = wxString("");

    LightList oneByOne;
    for (const ReadLight& light : read)
    {
        oneByOne.AddLight(light.sectionName, 0, 0, 0, 0.0, 0.0, 0.0, "");
        if (light.name)
            oneByOne.SetLightName(*light.name);
        if (light.colour)
            oneByOne.SetColor(light.colour->red, light.colour->green, light.colour->blue);
        if (light.multi)
            oneByOne.SetMulti(*light.multi);
        if (light.u)
            oneByOne.SetU(*light.u);
        if (light.v)
            oneByOne.SetV(*light.v);
        if (light.comment)
            oneByOne.SetLightComment(*light.comment);
    }

    CountingLightList atOnce;
    std::vector<ReadLight> none;
    atOnce.AddReadLights(none);
    EXPECT_EQ(atOnce.told, 0) << "nothing read, nothing told";
    atOnce.AddReadLights(read);
    EXPECT_EQ(atOnce.told, 1);
    ExpectArraysHold(atOnce, 4);
    EXPECT_EQ(atOnce.lightName, (std::vector<wxString>{"Sun", "Lamp %s", "Sun", ""}));
    EXPECT_EQ(atOnce.lightName, oneByOne.lightName);
    EXPECT_EQ(atOnce.lightRed, oneByOne.lightRed);
    EXPECT_EQ(atOnce.lightGreen, oneByOne.lightGreen);
    EXPECT_EQ(atOnce.lightBlue, oneByOne.lightBlue);
    EXPECT_EQ(atOnce.lightMulti, oneByOne.lightMulti);
    EXPECT_EQ(atOnce.lightU, oneByOne.lightU);
    EXPECT_EQ(atOnce.lightV, oneByOne.lightV);
    EXPECT_EQ(atOnce.lightComment, oneByOne.lightComment);
    EXPECT_EQ(atOnce.m_currentLight, 3);
    EXPECT_EQ(atOnce.m_selectedLight, -1);
}
