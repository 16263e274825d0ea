// The window ids of the main window: its controls, its menu commands and the private commands its child
// windows queue for it. They are the program's vocabulary (the event table binds them, the panel refresh finds
// controls by them), so every number is fixed. Labels and value texts have no id of their own.
#pragma once

#include <wx/defs.h>

// Left column and preview.
inline constexpr int ID_MAP_ICON = 190;
inline constexpr int ID_MAP_BACKGROUND = 191;
inline constexpr int ID_MAP_ENVIRONMENT = 192;
inline constexpr int ID_MAP_REFLECTION = 193;
inline constexpr int ID_BIG_PREVIEW = 194;
inline constexpr int ID_LOAD_MAP_IMAGE = 196;
inline constexpr int ID_SUN_ONOFF = 197;
inline constexpr int ID_MAP_PLATES = 198;
// The light placing switch; the light and plate canvases queue the same id as a command.
inline constexpr int ID_SUN_PLACE = 199;

// Menu commands.
inline constexpr int ID_SAVE_SET_AS = 200;
inline constexpr int ID_OPEN_SET = 201;
inline constexpr int ID_SAVE_SET = 203;
inline constexpr int ID_NEW_FROM_HDR = 228;
inline constexpr int ID_CONFIG = 229;
inline constexpr int ID_BROWSE = 230;
inline constexpr int ID_VISIT_FORUM = 237;
inline constexpr int ID_VISIT_UPDATES = 238;
inline constexpr int ID_EXPORT_AREA_LIGHTS = 264;
inline constexpr int ID_ADD_LIGHTS = 265;

// Text fields of the editing panel and the light column.
inline constexpr int ID_NAME_TEXT = 211;
inline constexpr int ID_FILE_TEXT = 212;
inline constexpr int ID_COMMENT_TEXT = 213;
inline constexpr int ID_AUTHOR_TEXT = 214;
inline constexpr int ID_LOCATION_TEXT = 215;
inline constexpr int ID_SHIFT_U_TEXT = 216;
inline constexpr int ID_SHIFT_V_TEXT = 217;
inline constexpr int ID_MAP_HEIGHT_TEXT = 218;
inline constexpr int ID_MULTIPLY_TEXT = 219;
inline constexpr int ID_GAMMA_TEXT = 220;
inline constexpr int ID_SUN_COLOUR_TEXT = 222;
inline constexpr int ID_SUN_V_TEXT = 223;
inline constexpr int ID_SUN_U_TEXT = 224;
inline constexpr int ID_SUN_MULTI_TEXT = 225;
inline constexpr int ID_LAT_TEXT = 241;
inline constexpr int ID_LON_TEXT = 242;
inline constexpr int ID_NORTH_TEXT = 246;
inline constexpr int ID_GEO_HEIGHT_TEXT = 247;
inline constexpr int ID_YEAR_TEXT = 248;
inline constexpr int ID_MONTH_TEXT = 249;
inline constexpr int ID_DAY_TEXT = 250;
inline constexpr int ID_HOUR_TEXT = 251;
inline constexpr int ID_MINUTE_TEXT = 252;
inline constexpr int ID_SECOND_TEXT = 253;
inline constexpr int ID_LINK_TEXT = 254;
inline constexpr int ID_PREVIEW_TEXT = 262;
inline constexpr int ID_OBJECT_TEXT = 267;

// Drop-downs, buttons, switches, check boxes and sliders.
inline constexpr int ID_PROJECTION = 226;
inline constexpr int ID_GENERATE_LIGHTS = 227;
inline constexpr int ID_SLIDER_U = 231;
inline constexpr int ID_SLIDER_V = 232;
inline constexpr int ID_SLIDER_MULTI = 233;
inline constexpr int ID_SLIDER_GAMMA = 234;
inline constexpr int ID_APPLY_ALL_MAPS = 235;
inline constexpr int ID_APPLY_TO_LIGHT = 236;
inline constexpr int ID_TOGGLE_HISTOGRAM = 240;
inline constexpr int ID_WORLD_MAP = 243;
inline constexpr int ID_DEGREE_DIALOG = 244;
inline constexpr int ID_OPEN_FOLDER = 245;
inline constexpr int ID_NOW = 255;
inline constexpr int ID_SLIDER_LAT = 256;
inline constexpr int ID_SLIDER_LON = 257;
inline constexpr int ID_SLIDER_NORTH = 258;
inline constexpr int ID_SLIDER_HEIGHT = 259;
inline constexpr int ID_LOAD_PREVIEW = 261;
inline constexpr int ID_MAKE_PREVIEW = 263;
inline constexpr int ID_LOAD_OBJECT = 268;
inline constexpr int ID_OBJECT_MAP = 269;
inline constexpr int ID_COLLECTION_POPUP = 422;

// Private commands the light and plate canvases and the plate view queue for the main window, as button-clicked
// events.
inline constexpr int ID_LIGHTS_CHANGED = 7266;
inline constexpr int ID_PLATES_CHANGED = 7269;
inline constexpr int ID_IMPORT_PLATE = 7271;
inline constexpr int ID_PLATE_APPLY_TO_MAPS = 7272;
inline constexpr int ID_PLATE_APPLY_TO_PLATE = 7273;
inline constexpr int ID_PLATE_ADDED = 7277;
inline constexpr int ID_REFRESH_PANEL = 7278;
inline constexpr int ID_PLATE_VIEW_CHANGED = 7290;

static_assert(wxID_EXIT == 5006 && wxID_ABOUT == 5014, "the File and Help menus use the toolkit's own ids");
