// Drives the settings dialog in tests: picks drop-down items and presses buttons as the controls themselves would
// report them, and answers the dialog when code shows it modally.
#pragma once

#include <functional>

#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include "app/MyConfigDialog.h"
#include "controls/ApplyButton.h"
#include "controls/MyPopup.h"

// Picks an item of a drop-down the way its list window does, so that its owner hears of it.
inline void PickItem(MyPopup* popup, int item)
{
    popup->m_selection = item;
    wxCommandEvent picked(wxEVT_BUTTON, ID_POPUP_PICKED);
    picked.SetEventObject(popup);
    popup->GetEventHandler()->ProcessEvent(picked);
}

// Presses a drawn button as its click would: the event starts at the button and travels to its owner.
inline void PressButton(wxWindow* button)
{
    wxCommandEvent press(wxEVT_BUTTON, button->GetId());
    press.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(press);
}

// Once the modal loop of a shown settings dialog runs, makes an optional edit on the real dialog and presses its
// OK or Close button. Other dialogs are left alone.
class ConfigDialogAnswer : public wxModalDialogHook
{
public:
    using Edit = std::function<void(MyConfigDialog&)>;

    explicit ConfigDialogAnswer(int button, Edit edit = {}) : m_button(button), m_edit(std::move(edit))
    {
        Register();
    }
    ~ConfigDialogAnswer() override { Unregister(); }

    int m_shown = 0;  // settings dialogs answered

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* config = dynamic_cast<MyConfigDialog*>(dialog);
        if (!config)
            return wxID_NONE;
        ++m_shown;
        config->CallAfter([this, config] {
            if (m_edit)
                m_edit(*config);
            PressButton(m_button == ID_CONFIG_OK ? config->m_okButton : config->m_closeButton);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    int m_button;
    Edit m_edit;
};
