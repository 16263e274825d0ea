#include "platform/FirstShow.h"

#include <dlfcn.h>

namespace {

// As GTK declares it; the program is built without the toolkit's development files.
struct Allocation
{
    int x, y, width, height;
};

using GetAllocation = void (*)(void* widget, Allocation* allocation);
using SetAllocation = void (*)(void* widget, const Allocation* allocation);
using GetRealized = int (*)(void* widget);  // and any other yes-or-no question of a widget
using TypeCheck = int (*)(void* instance, unsigned long type);
using WidgetType = unsigned long (*)();

template <class Function>
Function Lookup(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void SizeFirstLayout(void* nativeWindow, int width, int height)
{
    static const auto isA = Lookup<TypeCheck>("g_type_check_instance_is_a");
    static const auto widgetType = Lookup<WidgetType>("gtk_widget_get_type");
    static const auto getAllocation = Lookup<GetAllocation>("gtk_widget_get_allocation");
    static const auto setAllocation = Lookup<SetAllocation>("gtk_widget_set_allocation");
    static const auto realized = Lookup<GetRealized>("gtk_widget_get_realized");
    if (!nativeWindow || !isA || !widgetType || !getAllocation || !setAllocation || !realized ||
        !isA(nativeWindow, widgetType()) || realized(nativeWindow) || width < 2 || height < 2)
        return;
    Allocation allocation{};
    getAllocation(nativeWindow, &allocation);
    // GTK's allocation of a widget never laid out is 1 x 1.
    if (allocation.width > 1 || allocation.height > 1)
        return;
    allocation.width = width;
    allocation.height = height;
    setAllocation(nativeWindow, &allocation);
}

bool IsMappedOnScreen(void* nativeWindow)
{
    static const auto isA = Lookup<TypeCheck>("g_type_check_instance_is_a");
    static const auto widgetType = Lookup<WidgetType>("gtk_widget_get_type");
    static const auto mapped = Lookup<GetRealized>("gtk_widget_get_mapped");
    if (!nativeWindow || !isA || !widgetType || !mapped || !isA(nativeWindow, widgetType()))
        return true;
    return mapped(nativeWindow) != 0;
}

void* KeyboardWidgetOf(void* nativeWindow)
{
    static const auto isA = Lookup<TypeCheck>("g_type_check_instance_is_a");
    static const auto windowType = Lookup<WidgetType>("gtk_window_get_type");
    static const auto focus = Lookup<void* (*)(void*)>("gtk_window_get_focus");
    if (!nativeWindow || !isA || !windowType || !focus || !isA(nativeWindow, windowType()))
        return nullptr;
    return focus(nativeWindow);
}

void GiveKeyboardWithin(void* nativeWidget)
{
    static const auto isA = Lookup<TypeCheck>("g_type_check_instance_is_a");
    static const auto widgetType = Lookup<WidgetType>("gtk_widget_get_type");
    static const auto canFocus = Lookup<GetRealized>("gtk_widget_get_can_focus");
    static const auto grabFocus = Lookup<void (*)(void*)>("gtk_widget_grab_focus");
    static const auto childFocus = Lookup<int (*)(void*, int)>("gtk_widget_child_focus");
    constexpr int kTabForward = 0;  // GTK_DIR_TAB_FORWARD
    if (!nativeWidget || !isA || !widgetType || !canFocus || !grabFocus || !childFocus ||
        !isA(nativeWidget, widgetType()))
        return;
    // Into the widget first: the window library takes a scrolled control's keys in the surface inside its
    // scrolled window, which takes the keyboard too but whose keys reach nothing. Only asked of a widget that has
    // not the keyboard: one that has moves it on as Tab does.
    if (!childFocus(nativeWidget, kTabForward) && canFocus(nativeWidget))
        grabFocus(nativeWidget);
}

bool IsWidgetWithin(void* widget, void* ancestor)
{
    static const auto isA = Lookup<TypeCheck>("g_type_check_instance_is_a");
    static const auto widgetType = Lookup<WidgetType>("gtk_widget_get_type");
    static const auto isAncestor = Lookup<int (*)(void*, void*)>("gtk_widget_is_ancestor");
    if (!widget || !ancestor || !isA || !widgetType || !isAncestor || !isA(widget, widgetType()) ||
        !isA(ancestor, widgetType()))
        return false;
    return widget == ancestor || isAncestor(widget, ancestor) != 0;
}
