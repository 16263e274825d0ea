#include "platform/PopupPointer.h"

#include <dlfcn.h>

namespace {

// The few toolkit functions this needs, looked up in the running process: the toolkit is loaded by the window
// library already, and the program is built without the toolkit's own development files.
using GroupNew = void* (*)();
using GroupAddWindow = void (*)(void* group, void* window);
using TypeCheck = int (*)(void* instance, unsigned long type);
using WindowType = unsigned long (*)();
using Unref = void (*)(void* object);
using BinChild = void* (*)(void* bin);
using SetCanFocus = void (*)(void* widget, int canFocus);
using SetFocus = void (*)(void* window, void* widget);

template <class Function>
Function Lookup(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

bool IsGtkWindow(void* nativeWindow)
{
    static const auto isA = Lookup<TypeCheck>("g_type_check_instance_is_a");
    static const auto windowType = Lookup<WindowType>("gtk_window_get_type");
    return nativeWindow && isA && windowType && isA(nativeWindow, windowType());
}

}  // namespace

void LetPopupHearThePointer(void* nativeWindow)
{
    static const auto groupNew = Lookup<GroupNew>("gtk_window_group_new");
    static const auto addWindow = Lookup<GroupAddWindow>("gtk_window_group_add_window");
    static const auto unref = Lookup<Unref>("g_object_unref");
    if (!groupNew || !addWindow || !unref || !IsGtkWindow(nativeWindow))
        return;
    void* group = groupNew();
    if (!group)
        return;
    addWindow(group, nativeWindow);
    // The window keeps its group alive.
    unref(group);
}

void LetPopupHearTheKeyboard(void* nativeWindow)
{
    static const auto child = Lookup<BinChild>("gtk_bin_get_child");
    static const auto setCanFocus = Lookup<SetCanFocus>("gtk_widget_set_can_focus");
    static const auto setFocus = Lookup<SetFocus>("gtk_window_set_focus");
    if (!child || !setCanFocus || !setFocus || !IsGtkWindow(nativeWindow))
        return;
    void* inner = child(nativeWindow);
    if (!inner)
        return;
    setCanFocus(inner, 1);
    setFocus(nativeWindow, inner);
}
