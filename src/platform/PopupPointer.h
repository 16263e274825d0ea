// The pointer for the program's own popup windows (a drop-down's list) inside modal dialogs.
#pragma once

// A popup is a top-level window of the toolkit. GTK puts it in its owner's window group, where a modal dialog's
// grab takes every pointer event meant for it, so a list opened by a plain click in a modal dialog would never
// hear the pointer. A window group of its own takes the popup out of that grab; it stays above its owner.
// `nativeWindow` is the popup's native handle (a GtkWindow); anything else, or a toolkit without window groups,
// is left as it is.
void LetPopupHearThePointer(void* nativeWindow);

// Without a window manager the X server gives the keyboard to the window under the pointer, and over an open list
// that is the popup; GTK hands a window's keys only to its focused child, which a popup never gets. This makes the
// popup's one child its focused one (without taking the keyboard from any window), so that the program hears keys
// pressed over the list. Anything but a GtkWindow with a child is left as it is.
void LetPopupHearTheKeyboard(void* nativeWindow);
