// A test's own private state (the secret that seals change records, and the notes of what was told), so that what
// it does to them (a secret deleted, made unfit, replaced) reaches no other test.
#pragma once

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

// XDG_STATE_HOME points into a fresh folder until the end of the scope.
struct OwnPrivateState
{
    TempFolder home;
    std::string saved = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    wxString folder = home.File("tessaro");
    wxString key = home.File("tessaro/record-key");
    OwnPrivateState() { setenv("XDG_STATE_HOME", home.Path().utf8_str(), 1); }
    ~OwnPrivateState() { setenv("XDG_STATE_HOME", saved.c_str(), 1); }
    OwnPrivateState(const OwnPrivateState&) = delete;
    OwnPrivateState& operator=(const OwnPrivateState&) = delete;
};
