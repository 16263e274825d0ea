#include "setdoc/PanelRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/SetFileLines.h"
#include "geo/GeoCore.h"  // QuotedTyped, as every refusal of a typed text quotes it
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

namespace {

struct NumberField
{
    int id;
    const char* name;
};

const NumberField kNumberFields[] = {
    {ID_SHIFT_U_TEXT, "Shift U"},  {ID_SHIFT_V_TEXT, "Shift V"}, {ID_MULTIPLY_TEXT, "Multiply"},
    {ID_GAMMA_TEXT, "Gamma"},      {ID_NORTH_TEXT, "North"},     {ID_GEO_HEIGHT_TEXT, "Ground"},
};

constexpr double kSetNumberLimit = std::numeric_limits<float>::max();

}  // namespace

std::optional<double> SetFieldNumber(const wxString& text)
{
    const std::optional<double> x = ReadFieldNumber(text);
    if (!x || std::fabs(*x) > kSetNumberLimit)
        return std::nullopt;
    return x;
}

std::array<int, 6> SetNumberFieldIds()
{
    std::array<int, 6> ids{};
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = kNumberFields[i].id;
    return ids;
}

wxString NumberFieldRefusal(int fieldId, const wxString& text)
{
    // A number beyond a double's ("1e400") is refused too, though no field ever stored it.
    bool number = false;
    ParseCDouble(text, &number);
    if (!number || SetFieldNumber(text))
        return {};
    wxString name = "number";
    for (const NumberField& field : kNumberFields)
        if (field.id == fieldId)
            name = field.name;
    return wxString::Format("The %s %s was not taken: a set file holds numbers from -3.4e38 to 3.4e38. The field "
                            "shows what the set holds.",
                            name, QuotedTyped(text));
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
    int kept;  // characters the field keeps
    int next;  // the field the rest of a longer text goes on to; 0: the rest is dropped
};

// Day and second keep two characters without carrying on. The toolkit's own length limit would have done that
// for typing, but it also empties a field given a longer text by the program, such as a value read from a file.
const DateTimeField kDateTimeFields[] = {
    {ID_YEAR_TEXT, &SetHeader::year, std::nullopt, 4, ID_MONTH_TEXT},
    {ID_MONTH_TEXT, &SetHeader::month, 12, 2, ID_DAY_TEXT},
    {ID_DAY_TEXT, &SetHeader::day, 31, 2, 0},
    {ID_HOUR_TEXT, &SetHeader::hour, 23, 2, ID_MINUTE_TEXT},
    {ID_MINUTE_TEXT, &SetHeader::minute, 59, 2, ID_SECOND_TEXT},
    {ID_SECOND_TEXT, &SetHeader::second, 59, 2, 0},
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
    // A negative part would be written as "-01", which is no time of day; 0 is the nearest the format holds.
    const int value = std::max(SaturateToInt(*x), 0);
    return field.largest ? std::min(value, *field.largest) : value;
}

wxString TextOfValue(const DateTimeField& field, int value)
{
    return wxString::Format(field.id == ID_YEAR_TEXT ? "%.4i" : "%.2i", value);
}

}  // namespace

int SetHeader::*DateTimeTarget(int fieldId)
{
    const DateTimeField* field = FindDateTimeField(fieldId);
    return field ? field->target : nullptr;
}

std::array<int, 6> DateTimeFieldIds()
{
    std::array<int, 6> ids{};
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = kDateTimeFields[i].id;
    return ids;
}

wxString DateTimeText(int fieldId, int value)
{
    const DateTimeField* field = FindDateTimeField(fieldId);
    return field ? TextOfValue(*field, value) : wxString();
}

DateTimeOutcome DateTimeRule(int fieldId, const wxString& text, int stored)
{
    DateTimeOutcome outcome;
    const DateTimeField* field = FindDateTimeField(fieldId);
    if (!field)
        return outcome;
    if (text == TextOfValue(*field, stored))
    {
        outcome.value = stored;
        return outcome;
    }
    outcome.value = DateTimeValue(*field, text);
    if (text.length() > static_cast<size_t>(field->kept))
    {
        outcome.cut = true;
        outcome.keptText = text.Left(static_cast<size_t>(field->kept));
        if (field->next != 0)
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
    return {DateTimeText(ID_YEAR_TEXT, time.year),     DateTimeText(ID_MONTH_TEXT, time.month),
            DateTimeText(ID_DAY_TEXT, time.day),       DateTimeText(ID_HOUR_TEXT, time.hour),
            DateTimeText(ID_MINUTE_TEXT, time.minute), DateTimeText(ID_SECOND_TEXT, time.second)};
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
