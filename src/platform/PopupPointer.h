// The pointer for the program's own popup windows (a drop-down's list) inside modal dialogs.
#pragma once

// A popup is a top-level window of the toolkit. GTK puts it in its owner's window group, where a modal dialog's
// grab takes every pointer event meant for it, so a list opened by a plain click in a modal dialog would never
// hear the pointer. A window group of its own takes the popup out of that grab; it stays above its owner.
// `nativeWindow` is the popup's native handle (a GtkWindow); anything else, or a toolkit without window groups,
// is left as it is.
void LetPopupHearThePointer(void* nativeWindow);
