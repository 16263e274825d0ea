// A top-level window under a window manager: its first showing, and where its keyboard goes.
#pragma once

// The window library shows a new top-level window only once the window manager has told it the frame's extents,
// and meanwhile realizes the GTK window at a stand-in size of 2 x 1 pixels; GTK then lays the window's children out
// in that size once, and a menu bar, which cannot be narrower than its titles, makes it log a critical fault.
// Called before the first showing, this lets that first layout use `width` x `height` instead (the window's own
// size; the window manager's size follows at once). A window that is realized or sized already, or anything but a
// GTK widget, is left as it is.
void SizeFirstLayout(void* nativeWindow, int width, int height);

// Whether the window is on its way to the screen: the window library holds back a top-level window's first showing
// until the window manager answers, and a transient box mapped before its parent is stacked beneath it. True for
// anything but a GTK widget.
bool IsMappedOnScreen(void* nativeWindow);

// The widget of the GTK window `nativeWindow` that has the keyboard, or that gets it back when the window is active
// again: a window another one covered for a while (a file chooser that just closed) keeps it, while the window
// library says that nothing has the keyboard. Null for none, or for anything but a GTK window.
void* KeyboardWidgetOf(void* nativeWindow);

// Gives the keyboard of its GTK window to the widget `nativeWidget`, or to the first widget inside it that takes
// the keyboard, as the toolkit sees it. The window library gives it only where it does not believe it is already,
// and GTK takes it from a window disabled before it was ever active without telling the library. Does nothing to
// anything but a GTK widget.
void GiveKeyboardWithin(void* nativeWidget);

// Whether the GTK widget `widget` is `ancestor` or lies inside it; false for anything but two GTK widgets.
bool IsWidgetWithin(void* widget, void* ancestor);
