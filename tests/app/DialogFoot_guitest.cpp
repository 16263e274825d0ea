// A window manager's frame takes its room after a dialog was built (openbox left the browser 638 x 575 of the
// 640 x 600 it asked for), so the client area comes out smaller than the one the dialog was laid out in. Every
// drawn button must still stand inside it, and a real click at the centre of OK or Cancel does what that button
// does.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <wx/uiaction.h>

#include "app/ProgramDialogs.h"
#include "controls/HoverPictureButton.h"
#include "skin/Skin.h"

namespace {

using namespace dialogtest;

// What openbox's frame took from the browser.
const wxSize kFrameTakes(2, 25);

// The dialogs with no OK and Cancel of their own: they close by a key, a click on the map or the title bar.
bool HasNoButtonRow(const std::string& name)
{
    return name == "About" || name == "World map" || name == "View 3D" || name == "View Flat";
}

class DialogFoot : public ProgramDialogs
{
protected:
    // Shows the dialog and then takes the frame's room from its client area, as the window manager does.
    wxDialog* ShowSmaller(const DialogCase& c)
    {
        wxDialog* dialog = c.open();
        dialog->Show();
        dialog->Raise();
        if (!PumpUntil([&] { return dialog->IsShownOnScreen(); }))
            ADD_FAILURE() << "not shown";
        PumpFor(100);
        const wxSize smaller = dialog->GetClientSize() - kFrameTakes;
        dialog->SetClientSize(smaller);
        // A dialog with a least size of its own (the world map) may keep more.
        PumpUntil([&] { return dialog->GetClientSize() == smaller; }, 1000);
        PumpFor(100);
        return dialog;
    }
};

TEST_F(DialogFoot, EveryDrawnButtonStaysInsideASmallerClientAreaAndAnswersAClick)
{
    const SkinBitmaps& skin = g_skinBitmaps;
    for (const DialogCase& c : Dialogs())
        for (const wxBitmap* picture : {&skin.butcancel, &skin.butok})
        {
            const bool ok = picture == &skin.butok;
            SCOPED_TRACE(std::string(c.name) + (ok ? " / OK" : " / Cancel"));
            wxDialog* dialog = ShowSmaller(c);
            const wxRect client(dialog->GetClientSize());
            HoverPictureButton* button = nullptr;
            for (wxWindow* child : dialog->GetChildren())
            {
                auto* drawn = dynamic_cast<MyDrawnControl*>(child);
                if (!drawn || !drawn->IsShown())
                    continue;
                EXPECT_TRUE(client.Contains(drawn->GetRect()))
                    << "control " << drawn->GetId() << " at " << drawn->GetRect().GetTop() << " of "
                    << client.height;
                auto* picturedButton = dynamic_cast<HoverPictureButton*>(drawn);
                if (picturedButton && picture->IsOk() && picturedButton->m_bitmapNormal.IsSameAs(*picture))
                    button = picturedButton;
            }
            EXPECT_EQ(button == nullptr, HasNoButtonRow(c.name)) << "its button was not found";
            if (button)
            {
                wxUIActionSimulator sim;
                sim.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
                PumpFor(50);
                sim.MouseClick();
                EXPECT_TRUE(PumpUntil([&] { return !dialog->IsShown(); }, 2000)) << "the click did not close it";
                if (c.accepted)
                {
                    EXPECT_EQ(c.accepted(*dialog), ok);
                }
            }
            dialog->Destroy();
            PumpFor(20);
        }
}

// The OK and Cancel buttons stand in the client area's bottom right-hand corner and keep their distances to its
// right-hand edge and its foot when it changes size: narrower and shorter, as a window manager's frame makes it,
// or wider and taller.
TEST_F(DialogFoot, TheButtonRowKeepsItsDistancesToTheCornerWhenTheClientAreaChanges)
{
    const SkinBitmaps& skin = g_skinBitmaps;
    for (const DialogCase& c : Dialogs())
    {
        if (HasNoButtonRow(c.name))
            continue;
        for (const wxSize change : {wxSize(-40, -25), wxSize(90, 60)})
        {
            SCOPED_TRACE(std::string(c.name) + " changed by " + std::to_string(change.x) + " x " +
                         std::to_string(change.y));
            wxDialog* dialog = c.open();
            dialog->Show();
            if (!PumpUntil([&] { return dialog->IsShownOnScreen(); }))
                ADD_FAILURE() << "not shown";
            PumpFor(50);
            const wxSize before = dialog->GetClientSize();
            std::vector<std::pair<wxWindow*, wxRect>> row;
            for (wxWindow* child : dialog->GetChildren())
            {
                auto* button = dynamic_cast<HoverPictureButton*>(child);
                if (button && button->IsShown() &&
                    (button->m_bitmapNormal.IsSameAs(skin.butok) || button->m_bitmapNormal.IsSameAs(skin.butcancel)))
                    row.emplace_back(button, button->GetRect());
            }
            EXPECT_FALSE(row.empty()) << "no OK or Cancel found";
            dialog->SetClientSize(before + change);
            PumpUntil([&] { return dialog->GetClientSize() == before + change; }, 1000);
            PumpFor(50);
            const wxSize after = dialog->GetClientSize();
            EXPECT_NE(after.x, before.x) << "the width did not change";
            for (const auto& [button, was] : row)
            {
                const wxRect now = button->GetRect();
                EXPECT_EQ(after.x - now.GetRight(), before.x - was.GetRight()) << "to the right-hand edge";
                EXPECT_EQ(after.y - now.GetBottom(), before.y - was.GetBottom()) << "to the foot";
                EXPECT_EQ(now.GetSize(), was.GetSize());
            }
            dialog->Destroy();
            PumpFor(20);
        }
    }
}

}  // namespace
