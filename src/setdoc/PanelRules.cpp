#include "setdoc/PanelRules.h"

#include <cmath>

#include "document/SetFileLines.h"
#include "platform/CNumbers.h"
#include "platform/Paths.h"
#include "platform/Saturate.h"
#include "skin/MainWindowIds.h"

bool ActsOnPage(PageRule rule, int page)
{
    switch (rule)
    {
    case PageRule::AnyPage: return true;
    case PageRule::HeaderPage: return page == MAP_ICON;
    case PageRule::MapPages: return page >= MAP_BACKGROUND && page <= MAP_REFLECTION;
    case PageRule::HeaderAndMapPages: return page >= MAP_ICON && page <= MAP_REFLECTION;
    }
    return false;
}

PageRule FieldPageRule(int fieldId)
{
    switch (fieldId)
    {
    case ID_COMMENT_TEXT:
        return PageRule::HeaderAndMapPages;
    case ID_AUTHOR_TEXT:
    case ID_LOCATION_TEXT:
    case ID_LAT_TEXT:
    case ID_LON_TEXT:
    case ID_GEO_HEIGHT_TEXT:
        return PageRule::HeaderPage;
    case ID_MAP_HEIGHT_TEXT:
    case ID_OBJECT_TEXT:
        return PageRule::MapPages;
    default:
        // The file name clears the present flags on every page, even where it stores nothing; name, link,
        // north, the sun fields and the date and time act everywhere.
        return PageRule::AnyPage;
    }
}

bool FillsTextField(const wxString& shown)
{
    // Within one character (at most four bytes) of the limit: the next character would not have fitted.
    return shown.utf8_str().length() + 4 >= kFieldTextBytes;
}

bool KeepsStoredText(const wxString& stored, const wxString& shown, bool userEdited, size_t shownLimit)
{
    if (userEdited)
        return false;
    if (stored.length() > shownLimit && shown == ShownFieldText(stored, shownLimit).text)
        return true;
    return FillsTextField(shown) && shown.length() < stored.length() && stored.StartsWith(shown);
}

wxString TextToStore(const wxString& stored, const wxString& shown, bool userEdited, size_t shownLimit)
{
    return KeepsStoredText(stored, shown, userEdited, shownLimit) ? stored : shown;
}

size_t FieldShownLimit(int fieldId)
{
    return fieldId == ID_COMMENT_TEXT ? kCommentShownLimit : kShownTextLimit;
}

MapSlot* CurrentMapOf(int page, MapSlot& background, MapSlot& environment, MapSlot& reflection)
{
    switch (page)
    {
    case MAP_BACKGROUND: return &background;
    case MAP_ENVIRONMENT: return &environment;
    case MAP_REFLECTION: return &reflection;
    default: return nullptr;
    }
}

namespace {

struct DateTimeField
{
    int id;
    int SetHeader::*target;
    std::optional<int> largest;
    int kept;  // characters the field keeps; 0: no limit
    int next;
};

const DateTimeField kDateTimeFields[] = {
    {ID_YEAR_TEXT, &SetHeader::year, std::nullopt, 4, ID_MONTH_TEXT},
    {ID_MONTH_TEXT, &SetHeader::month, 12, 2, ID_DAY_TEXT},
    {ID_DAY_TEXT, &SetHeader::day, 31, 0, 0},
    {ID_HOUR_TEXT, &SetHeader::hour, 24, 2, ID_MINUTE_TEXT},
    {ID_MINUTE_TEXT, &SetHeader::minute, 59, 2, ID_SECOND_TEXT},
    {ID_SECOND_TEXT, &SetHeader::second, 59, 0, 0},
};

const DateTimeField* FindDateTimeField(int fieldId)
{
    for (const DateTimeField& field : kDateTimeFields)
        if (field.id == fieldId)
            return &field;
    return nullptr;
}

std::optional<int> DateTimeValue(const DateTimeField& field, const wxString& text)
{
    std::optional<double> x = ReadFieldNumber(text);
    if (!x)
        return std::nullopt;
    if (field.largest && *x > *field.largest)
        *x = *field.largest;
    return SaturateToInt(*x);
}

}  // namespace

int SetHeader::*DateTimeTarget(int fieldId)
{
    const DateTimeField* field = FindDateTimeField(fieldId);
    return field ? field->target : nullptr;
}

DateTimeOutcome DateTimeRule(int fieldId, const wxString& text)
{
    DateTimeOutcome outcome;
    const DateTimeField* field = FindDateTimeField(fieldId);
    if (!field)
        return outcome;
    outcome.value = DateTimeValue(*field, text);
    if (field->kept > 0 && text.length() > static_cast<size_t>(field->kept))
    {
        outcome.cut = true;
        outcome.keptText = text.Left(static_cast<size_t>(field->kept));
        outcome.carried = text.Right(1);
        outcome.nextField = field->next;
        // The kept part is what the field shows and what stays stored.
        const std::optional<int> kept = DateTimeValue(*field, outcome.keptText);
        if (kept)
            outcome.value = kept;
    }
    return outcome;
}

std::array<wxString, 6> DateTimeTexts(const CalendarTime& time)
{
    return {wxString::Format("%.4i", time.year),   wxString::Format("%.2i", time.month),
            wxString::Format("%.2i", time.day),    wxString::Format("%.2i", time.hour),
            wxString::Format("%.2i", time.minute), wxString::Format("%.2i", time.second)};
}

ToneEditPlan PlanToneEdit(int page, bool altHeld, bool environmentLoaded, bool reflectionLoaded)
{
    ToneEditPlan plan;
    plan.storeEnvironment = page == MAP_ENVIRONMENT || altHeld;
    plan.storeReflection = page == MAP_REFLECTION || altHeld;
    if (page == MAP_ENVIRONMENT && environmentLoaded)
    {
        plan.renderEnvironment = true;
        plan.renderReflection = altHeld && reflectionLoaded;
        plan.bigPreviewShows = MAP_ENVIRONMENT;
    }
    else if (page == MAP_REFLECTION && reflectionLoaded)
    {
        plan.renderReflection = true;
        plan.renderEnvironment = altHeld && environmentLoaded;
        plan.bigPreviewShows = MAP_REFLECTION;
    }
    return plan;
}

bool IsNumberFieldCharacter(wxChar character)
{
    return (character >= '0' && character <= '9') || character == '.' || character == ',' || character == 'e' ||
           character == 'E' || character == '+' || character == '-';
}

namespace {

// A name read from a file, or a file's name, may hold line breaks; a title shows one line.
wxString OnOneLine(wxString text)
{
    text.Replace("\r", " ");
    text.Replace("\n", " ");
    return text;
}

}  // namespace

wxString ShownSetName(const wxString& setName, const wxString& setPath)
{
    // Cut before anything else is done with it: a name of megabytes would make a title of megabytes.
    wxString name = BoundedShownText(setName);
    name.Trim(true).Trim(false);
    if (name.empty())
        name = setPath.AfterLast('/');
    return OnOneLine(name);
}

wxString WindowTitle(const wxString& setName, const wxString& setPath, bool unsavedEdits)
{
    wxString title = "Tessaro";
    const wxString name = ShownSetName(setName, wxString());
    if (!name.empty())
        title += " - " + name;
    if (!setPath.empty())
        title += " - " + OnOneLine(setPath.AfterLast('/') + " (" + FolderOf(setPath) + ")");
    if (unsavedEdits)
        title += " *";
    return title;
}
