// Draws the skin: the pictures of the drawn controls, the About picture and the window icon, as PNG files.
//
//   tessaro_skin_generator --out <folder>               writes every picture into the folder
//   tessaro_skin_generator --contact-sheet <file.png>   writes one sheet showing every picture at 1x and 3x
//
// The look follows the default skin colours: light grey marks on the dark backgrounds, the highlight colour
// (Cinputsel) for the mouse-over twins, and a filled highlight disc or box for switched-on states.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "Canvas.h"
#include "SkinPictureTable.h"
#include "skin/SkinColourDefaults.h"
#include "platform/FreeImageHandle.h"
#include "platform/Saturate.h"

using namespace skin;

namespace {

// Reads a colour from the skin's default colour table by key and adds the given alpha.
Colour SkinColour(const char* key, double alpha = 1.0)
{
    const SkinRgb rgb = SkinColourDefaultOf(key);
    return Rgb(rgb.red, rgb.green, rgb.blue, alpha);
}

const Colour kInk = Rgb(205, 205, 205);      // marks on every dark background
const Colour kInkDim = Rgb(145, 145, 145);   // secondary parts of a mark
// Taken from the skin's own highlight colour, so the mouse-over twins follow that default.
const Colour kAccent = SkinColour("Cinputsel");
const Colour kOnMark = Rgb(35, 35, 35);       // marks on a filled highlight
// Texts on the raised greys (the degree badge) and the highlight of the page cards' labels: lighter than the marks,
// so that a label stands out from its ground by 4.5:1 at least, as every text of the program does.
const Colour kLabelInk = Rgb(240, 240, 240);
// The highlight blended toward white by 0.35 for the page cards' hovered labels.
const Colour kAccentLabel = Mix(kAccent, Rgb(255, 255, 255), 0.35);
// Face and rim of an unlit round switch.
const Colour kSwitchFace = Rgb(88, 88, 88);
const Colour kSwitchRim = Rgb(118, 118, 118);

// Gives the colour each picture is painted over, and the same colour reaches the painter for
// cut-outs.
Colour BackgroundColour(SkinBackground background)
{
    switch (background)
    {
    case SkinBackground::Cbg: return SkinColour("Cbg");
    case SkinBackground::Cinputbg: return SkinColour("Cinputbg");
    case SkinBackground::CE1bg: return SkinColour("CE1bg");
    case SkinBackground::COk: return SkinColour("COk");
    // Transparent, or any unlisted value, falls through to a fully transparent black.
    case SkinBackground::Transparent: break;
    }
    return {0, 0, 0, 0};
}

// --- shared marks ------------------------------------------------------------------------------------------

// A filled triangle whose tip is at (x, y) pointing along (dx, dy).
Shape ArrowHead(double x, double y, double dx, double dy, double length, double halfWidth)
{
    // Normalises the direction so that length and halfWidth are in pixels.
    const double n = std::hypot(dx, dy);
    dx /= n;
    dy /= n;
    // The base centre sits `length` behind the tip, and the two base corners lie halfWidth either
    // side along the perpendicular (-dy, dx).
    const double bx = x - dx * length, by = y - dy * length;
    return Polygon({{x, y}, {bx - dy * halfWidth, by + dx * halfWidth}, {bx + dy * halfWidth, by - dx * halfWidth}});
}

void Globe(Canvas& c, double cx, double cy, double r, const Colour& ink, double width)
{
    // A faint wash of the ink at alpha 0.16 inside the disc.
    c.Fill(Circle(cx, cy, r), Colour{ink.r, ink.g, ink.b, 0.16});
    // Shrunk by half the line width so that the bands stop at the inner edge of the outline ring.
    const Shape inside = Circle(cx, cy, r - width / 2);
    // Outline ring, a narrow meridian ellipse 0.42 r wide, an equator band and two latitude bands
    // at ±r/2, each band clipped to the disc.
    c.Fill(Union({Ring(cx, cy, r, width), EllipseRing(cx, cy, r * 0.42, r, width * 0.85),
                  Intersect(inside, Rect(cx - r, cy - width * 0.42, cx + r, cy + width * 0.42)),
                  Intersect(inside, Rect(cx - r, cy - r * 0.5 - width * 0.38, cx + r, cy - r * 0.5 + width * 0.38)),
                  Intersect(inside, Rect(cx - r, cy + r * 0.5 - width * 0.38, cx + r, cy + r * 0.5 + width * 0.38))}),
           ink);
}

// A small landscape picture: frame, hill and sun.
void PictureMark(Canvas& c, double x0, double y0, double x1, double y1, const Colour& ink)
{
    // A frame 1.2 thick, made by cutting the inner rectangle out of the outer one.
    c.Fill(Minus(Rect(x0, y0, x1, y1), Rect(x0 + 1.2, y0 + 1.2, x1 - 1.2, y1 - 1.2)), ink);
    const double w = x1 - x0, h = y1 - y0;
    // The hill runs from the inner bottom-left corner over two peaks to the inner bottom-right
    // corner.
    c.Fill(Polygon({{x0 + 1.2, y1 - 1.2},
                    {x0 + w * 0.38, y0 + h * 0.42},
                    {x0 + w * 0.6, y0 + h * 0.68},
                    {x0 + w * 0.72, y0 + h * 0.56},
                    {x1 - 1.2, y1 - 1.2}}),
           ink);
    // The sun's radius scales with height but never drops below 1 pixel.
    c.Fill(Circle(x0 + w * 0.72, y0 + h * 0.32, std::max(1.0, h * 0.12)), ink);
}

// A sheet of paper with a folded corner.
void Sheet(Canvas& c, double x0, double y0, double x1, double y1, const Colour& ink, const Colour& fold)
{
    // Fold size is 35% of the sheet width; the top-right corner is cut off and refilled in the
    // fold colour.
    const double f = (x1 - x0) * 0.35;
    c.Fill(Polygon({{x0, y0}, {x1 - f, y0}, {x1, y0 + f}, {x1, y1}, {x0, y1}}), ink);
    c.Fill(Polygon({{x1 - f, y0}, {x1 - f, y0 + f}, {x1, y0 + f}}), fold);
}

// --- the round switches of 22 x 22 (laid over Cbg and over the light and plate rows) -------------------------

void SwitchDisc(Canvas& c, bool lit)
{
    // Radius 10 centred in the 22 x 22 picture; a lit switch uses the highlight colour and a fixed
    // warm rim.
    c.Fill(Circle(11, 11, 10), lit ? kAccent : kSwitchFace);
    c.Fill(Ring(11, 11, 9.6, 1.0), lit ? Rgb(255, 205, 110) : kSwitchRim);
}

void SunMark(Canvas& c, const Colour& ink)
{
    c.Fill(Circle(11, 11, 3.0), ink);
    std::vector<Shape> rays;
    for (int i = 0; i < 8; ++i)
    {
        // Eight rays at 45° steps, each reaching from radius 5 to radius 7.
        const double a = i * M_PI / 4;
        rays.push_back(Line(11 + 5.0 * std::cos(a), 11 + 5.0 * std::sin(a), 11 + 7.0 * std::cos(a),
                            11 + 7.0 * std::sin(a), 1.5));
    }
    c.Fill(Union(rays), ink);
}

void CrosshairMark(Canvas& c, const Colour& ink)
{
    c.Fill(Union({Ring(11, 11, 4.6, 1.4), Line(11, 3.5, 11, 7.8, 1.4), Line(11, 14.2, 11, 18.5, 1.4),
                  Line(3.5, 11, 7.8, 11, 1.4), Line(14.2, 11, 18.5, 11, 1.4), Circle(11, 11, 1.1)}),
           ink);
}

void WandMark(Canvas& c, const Colour& ink)
{
    c.Fill(Line(5.5, 16.5, 12.5, 9.5, 2.2), ink);
    // An eight-pointed star whose inner points sit at 0.28 r on the diagonals.
    auto star = [&](double x, double y, double r) {
        c.Fill(Polygon({{x, y - r}, {x + r * 0.28, y - r * 0.28}, {x + r, y}, {x + r * 0.28, y + r * 0.28},
                        {x, y + r}, {x - r * 0.28, y + r * 0.28}, {x - r, y}, {x - r * 0.28, y - r * 0.28}}),
               ink);
    };
    star(14.8, 7.2, 3.6);
    star(8.2, 6.2, 1.8);
    star(16.2, 13.6, 1.6);
}

// --- the browser's page buttons: a card with a label and a slot for the map icon at (4, 12) ---------------

void PageCard(Canvas& c, const std::string& label, bool hover)
{
    // The card body is filled first, then its rim is cut as body minus a smaller inset rectangle.
    c.Fill(RoundRect(0.5, 0.5, 27.5, 35.5, 3), Rgb(80, 80, 80));
    c.Fill(Minus(RoundRect(0.5, 0.5, 27.5, 35.5, 3), RoundRect(1.6, 1.6, 26.4, 34.4, 2)),
           hover ? kAccent : Rgb(110, 110, 110));
    // The label is centred and floored to whole pixels, e.g. "ICO" is 17 wide, giving x =
    // floor(11/2) = 5.
    const int width = TextWidth(label, 1);
    DrawText(c, label, std::floor((28 - width) / 2.0), 3, 1, hover ? kAccentLabel : kInk);
    // The dark 20 x 20 slot where WriteContactSheet lays a map icon.
    c.Fill(RoundRect(4, 12, 24, 32, 2), Rgb(52, 52, 52));
}

// --- the 20 x 20 projection icons -------------------------------------------------------------------------

void SphereIcon(Canvas& c, const Colour& ink) { Globe(c, 10, 10, 8, ink, 1.3); }

void CylinderIcon(Canvas& c, const Colour& ink)
{
    c.Fill(Union({Rect(3, 5, 17, 15), Ellipse(10, 15, 7, 2.4)}), Colour{ink.r, ink.g, ink.b, 0.16});
    // The top ellipse is a full ring, but the bottom and middle ellipses keep only their lower
    // halves by clipping to y ≥ 15 and y ≥ 10.
    c.Fill(Union({EllipseRing(10, 5, 7, 2.4, 1.3), Line(3, 5, 3, 15, 1.3), Line(17, 5, 17, 15, 1.3),
                  Intersect(EllipseRing(10, 15, 7, 2.4, 1.3), Rect(0, 15, 20, 20)),
                  Intersect(EllipseRing(10, 10, 7, 2.4, 0.9), Rect(0, 10, 20, 20))}),
           ink);
}

void AngularIcon(Canvas& c, const Colour& ink)
{
    c.Fill(Circle(10, 10, 8), Colour{ink.r, ink.g, ink.b, 0.16});
    c.Fill(Union({Ring(10, 10, 8, 1.3), Ring(10, 10, 5.2, 1.0), Ring(10, 10, 2.4, 1.0)}), ink);
    const Shape inside = Circle(10, 10, 7.5);
    // Cross lines at alpha 0.7, clipped just inside the outer ring.
    c.Fill(Intersect(inside, Union({Line(10, 2, 10, 18, 0.8), Line(2, 10, 18, 10, 0.8)})),
           Colour{ink.r, ink.g, ink.b, 0.7});
}

void RectIcon(Canvas& c, const Colour& ink)
{
    c.Fill(Rect(1.5, 5, 18.5, 15), Colour{ink.r, ink.g, ink.b, 0.16});
    // A frame 1.3 thick, made as outer rectangle minus inner rectangle.
    c.Fill(Minus(Rect(1, 4.5, 19, 15.5), Rect(2.3, 5.8, 17.7, 14.2)), ink);
    c.Fill(Union({Line(7.2, 5.5, 7.2, 14.5, 0.9), Line(12.8, 5.5, 12.8, 14.5, 0.9), Line(2, 10, 18, 10, 0.9)}),
           Colour{ink.r, ink.g, ink.b, 0.75});
}

// --- 15 x 15 marks -----------------------------------------------------------------------------------------

void CheckBoxFrame(Canvas& c)
{
    c.Fill(RoundRect(1.5, 1.5, 13.5, 13.5, 2.5), Rgb(52, 52, 52));
    c.Fill(Minus(RoundRect(1.5, 1.5, 13.5, 13.5, 2.5), RoundRect(2.7, 2.7, 12.3, 12.3, 1.5)), Rgb(160, 160, 160));
}

void FolderMark(Canvas& c, const Colour& ink, const Colour& background)
{
    c.Fill(Polygon({{1.5, 3.5}, {5.8, 3.5}, {7.2, 5}, {13.5, 5}, {13.5, 12.5}, {1.5, 12.5}}), ink);
    // A background-coloured strip that parts the folder's flap from its body.
    c.Fill(Rect(1.5, 6.3, 13.5, 7.1), background);
}

void Bars(Canvas& c, const Colour& ink)
{
    c.Fill(Union({Rect(2.5, 8, 4.5, 12), Rect(5.5, 3.5, 7.5, 12), Rect(8.5, 6, 10.5, 12), Rect(11.5, 9.5, 13, 12),
                  Rect(1.5, 12.3, 13.5, 13.3)}),
           ink);
}

using Painter = std::function<void(Canvas&, const Colour& background)>;

// Mark painters keyed by file name; twins share the painter with a hover flag.
std::map<std::string, Painter> Painters()
{
    std::map<std::string, Painter> p;
    // Registers "<name>.png" painted in kInk and "<name>_mo.png" painted in kAccent from one
    // drawing function.
    auto twins = [&](const std::string& name, std::function<void(Canvas&, const Colour& ink, const Colour& bg)> f) {
        p[name + ".png"] = [f](Canvas& c, const Colour& bg) { f(c, kInk, bg); };
        p[name + "_mo.png"] = [f](Canvas& c, const Colour& bg) { f(c, kAccent, bg); };
    };

    twins("popupbutton", [](Canvas& c, const Colour& ink, const Colour&) {
        c.Fill(Polyline({{4, 5.8}, {7.5, 9.3}, {11, 5.8}}, 1.8), ink);
    });
    twins("filebutton", [](Canvas& c, const Colour& ink, const Colour& bg) { FolderMark(c, ink, bg); });

    // Checkbox states: off is an empty frame, on a filled box with a dark tick, pos a highlighted
    // plus, neg a grey minus.
    p["cboxoff.png"] = [](Canvas& c, const Colour&) { CheckBoxFrame(c); };
    p["cboxon.png"] = [](Canvas& c, const Colour&) {
        c.Fill(RoundRect(1.5, 1.5, 13.5, 13.5, 2.5), kAccent);
        c.Fill(Polyline({{4.2, 7.6}, {6.4, 9.9}, {10.9, 4.9}}, 2.0), kOnMark);
    };
    p["cboxpos.png"] = [](Canvas& c, const Colour&) {
        CheckBoxFrame(c);
        c.Fill(Union({Line(7.5, 4.6, 7.5, 10.4, 1.8), Line(4.6, 7.5, 10.4, 7.5, 1.8)}), kAccent);
    };
    p["cboxneg.png"] = [](Canvas& c, const Colour&) {
        CheckBoxFrame(c);
        c.Fill(Line(4.6, 7.5, 10.4, 7.5, 1.8), kInk);
    };

    // The llbutton pictures pair an unlit or lit disc with a sun or crosshair; the two auto
    // pictures differ only in the wand's colour.
    p["llbuttonoff.png"] = [](Canvas& c, const Colour&) { SwitchDisc(c, false); SunMark(c, kInk); };
    p["llbuttonon.png"] = [](Canvas& c, const Colour&) { SwitchDisc(c, true); SunMark(c, kOnMark); };
    p["llbuttonmouseon.png"] = [](Canvas& c, const Colour&) { SwitchDisc(c, false); CrosshairMark(c, kInk); };
    p["llbuttonmouseoff.png"] = [](Canvas& c, const Colour&) { SwitchDisc(c, true); CrosshairMark(c, kOnMark); };
    p["lbuttonauto.png"] = [](Canvas& c, const Colour&) { SwitchDisc(c, false); WandMark(c, kInk); };
    p["llbuttonauto.png"] = [](Canvas& c, const Colour&) { SwitchDisc(c, false); WandMark(c, kAccent); };

    p["histooff.png"] = [](Canvas& c, const Colour&) { Bars(c, kInk); };
    // The switched-on histogram is a filled highlight box with dark bars.
    p["histoon.png"] = [](Canvas& c, const Colour&) {
        c.Fill(RoundRect(0.5, 0.5, 14.5, 14.5, 2.5), kAccent);
        Bars(c, kOnMark);
    };

    for (const auto& [name, label] : std::map<std::string, std::string>{
             {"thmbg", "ICO"}, {"prvbg", "PRV"}, {"bgbg", "BG"}, {"envbg", "ENV"}, {"refbg", "REF"}})
    {
        // Copied into a local so that each lambda owns its label once the temporary map is
        // destroyed.
        const std::string text = label;
        p[name + ".png"] = [text](Canvas& c, const Colour&) { PageCard(c, text, false); };
        p[name + "_mo.png"] = [text](Canvas& c, const Colour&) { PageCard(c, text, true); };
    }
    twins("geobg", [](Canvas& c, const Colour& ink, const Colour&) {
        // Hover is inferred by comparing the ink's red channel with kAccent's, and the globe is
        // centred on the card's slot at (14, 22).
        PageCard(c, "GEO", ink.r == kAccent.r);
        Globe(c, 14, 22, 7.5, ink, 1.2);
    });

    twins("map_sphere", [](Canvas& c, const Colour& ink, const Colour&) { SphereIcon(c, ink); });
    // These two projection icons have no mouse-over twin.
    p["map_cyl.png"] = [](Canvas& c, const Colour&) { CylinderIcon(c, kInk); };
    p["map_ang.png"] = [](Canvas& c, const Colour&) { AngularIcon(c, kInk); };
    twins("map_rect", [](Canvas& c, const Colour& ink, const Colour&) { RectIcon(c, ink); });

    p["bnew.png"] = [](Canvas& c, const Colour& bg) {
        Sheet(c, 2.5, 1.5, 11, 13.5, kInk, kInkDim);
        // A thick background-coloured cross clears a gap around the highlighted plus drawn next.
        c.Fill(Union({Line(11, 7.5, 11, 13.5, 3.8), Line(8, 10.5, 14, 10.5, 3.8)}), bg);
        c.Fill(Union({Line(11, 8.3, 11, 12.7, 1.7), Line(8.8, 10.5, 13.2, 10.5, 1.7)}), kAccent);
    };
    p["bedit.png"] = [](Canvas& c, const Colour&) {
        c.Fill(Line(4.3, 10.7, 10.8, 4.2, 3.2), kInk);
        c.Fill(Line(11.2, 3.8, 12.6, 2.4, 3.2), kInkDim);
        c.Fill(Polygon({{1.8, 13.2}, {2.6, 9.7}, {5.3, 12.4}}), kInk);
    };
    p["bdub.png"] = [](Canvas& c, const Colour& bg) {
        c.Fill(Rect(5.5, 1, 13.5, 11), kInkDim);
        Sheet(c, 1, 3, 11, 15, bg, bg);  // a gap between the two sheets
        Sheet(c, 2, 4, 10, 14, kInk, kInkDim);
    };
    p["bhtml.png"] = [](Canvas& c, const Colour&) {
        // A page of listed sets: lines of text under a title bar.
        Sheet(c, 2.5, 1, 12.5, 14, kInk, kInkDim);
        // Text lines in kOnMark so they read dark on the light sheet.
        c.Fill(Union({Rect(4, 4.2, 8.5, 5.6), Rect(4, 7.2, 11, 8.1), Rect(4, 9.2, 11, 10.1), Rect(4, 11.2, 9.5, 12.1)}),
               kOnMark);
    };
    p["bdel.png"] = [](Canvas& c, const Colour& bg) {
        c.Fill(Union({Rect(2, 3, 13, 4.6), Minus(RoundRect(5.3, 1, 9.7, 3.5, 1), Rect(6.5, 2.2, 8.5, 3.5))}), kInk);
        c.Fill(Polygon({{3.3, 5.6}, {11.7, 5.6}, {10.9, 14}, {4.1, 14}}), kInk);
        // Background-coloured lines cut the three slots into the bin.
        c.Fill(Union({Line(5.9, 7.3, 6.1, 12.3, 0.9), Line(7.5, 7.3, 7.5, 12.3, 0.9), Line(9.1, 7.3, 8.9, 12.3, 0.9)}),
               bg);
    };

    twins("butok", [](Canvas& c, const Colour& ink, const Colour&) {
        c.Fill(Polyline({{5.5, 11.5}, {9.3, 15.3}, {16.5, 7}}, 2.5), ink);
    });
    twins("butcancel", [](Canvas& c, const Colour& ink, const Colour&) {
        c.Fill(Union({Line(6.5, 6.5, 15.5, 15.5, 2.5), Line(15.5, 6.5, 6.5, 15.5, 2.5)}), ink);
    });

    p["binbigger.png"] = [](Canvas& c, const Colour& bg) {
        c.Fill(Minus(RoundRect(15, 3.5, 25, 9.5, 2), RoundRect(17.2, 5.7, 22.8, 9.5, 0.8)), kInkDim);
        c.Fill(RoundRect(6, 8, 34, 11.5, 1.2), kInk);
        // A vertical gradient that goes from kInk at y = 13 to kInkDim at y = 37, since (y-13)/24
        // runs from 0 to 1 over the body.
        c.Shade(Polygon({{8.5, 13}, {31.5, 13}, {29.5, 37}, {10.5, 37}}),
                [](double, double y) { return Mix(kInk, kInkDim, (y - 13) / 24); });
        c.Fill(Union({Line(14.5, 16.5, 15.2, 33.5, 1.8), Line(20, 16.5, 20, 33.5, 1.8), Line(25.5, 16.5, 24.8, 33.5, 1.8)}),
               bg);
    };

    twins("butreload", [](Canvas& c, const Colour& ink, const Colour&) {
        c.Fill(Arc(7.5, 7.5, 4.8, 1.7, 30, 290), ink);
        // The arrow head sits at 300° on the radius-4.8 circle, with its tip pushed 1.4 along the
        // tangent (-sin a, cos a) and pointing that way.
        const double a = 300 * M_PI / 180;
        const double x = 7.5 + 4.8 * std::cos(a), y = 7.5 + 4.8 * std::sin(a);
        c.Fill(ArrowHead(x + 1.4 * -std::sin(a), y + 1.4 * std::cos(a), -std::sin(a), std::cos(a), 3.6, 2.6), ink);
    });
    twins("butreset", [](Canvas& c, const Colour& ink, const Colour&) {
        c.Fill(Arc(7.5, 7.5, 4.8, 1.7, 250, 150), ink);
        // Mirrors the reload mark: the tangent is reversed at 240° and a centre dot is added.
        const double a = 240 * M_PI / 180;
        const double x = 7.5 + 4.8 * std::cos(a), y = 7.5 + 4.8 * std::sin(a);
        c.Fill(ArrowHead(x + 1.4 * std::sin(a), y - 1.4 * std::cos(a), std::sin(a), -std::cos(a), 3.6, 2.6), ink);
        c.Fill(Circle(7.5, 7.5, 1.3), ink);
    });
    twins("preveye", [](Canvas& c, const Colour& ink, const Colour&) {
        // Two arcs meeting at the corners of the eye, 13 wide and 8 high.
        const Shape lens = Intersect(Circle(7.5, 10.8, 7.3), Circle(7.5, 4.2, 7.3));
        const Shape inner = Intersect(Circle(7.5, 12.1, 7.3), Circle(7.5, 2.9, 7.3));
        c.Fill(Minus(lens, inner), ink);
        c.Fill(Circle(7.5, 7.5, 2.5), ink);
        // The glint is always drawn in Cbg, whatever background the picture itself uses.
        c.Fill(Circle(8.4, 6.6, 0.8), SkinColour("Cbg"));
    });
    twins("butsave", [](Canvas& c, const Colour& ink, const Colour& bg) {
        c.Fill(Polygon({{2, 2}, {11, 2}, {13, 4}, {13, 13}, {2, 13}}), ink);
        // Background cut-outs form the shutter and the label area, and the label lines go in at
        // alpha 0.6.
        c.Fill(Rect(4.3, 2, 10.2, 5.8), bg);
        c.Fill(Rect(8.2, 2.8, 9.5, 5.0), ink);
        c.Fill(Rect(4, 8.3, 11, 13), bg);
        c.Fill(Union({Rect(5, 9.6, 10, 10.2), Rect(5, 11.2, 10, 11.8)}), Colour{ink.r, ink.g, ink.b, 0.6});
    });
    twins("butimport", [](Canvas& c, const Colour& ink, const Colour&) {
        c.Fill(Polyline({{2.2, 8.5}, {2.2, 12.8}, {12.8, 12.8}, {12.8, 8.5}}, 1.6), ink);
        c.Fill(Line(7.5, 1.8, 7.5, 7.5, 1.8), ink);
        c.Fill(ArrowHead(7.5, 10.8, 0, 1, 4, 3), ink);
    });
    twins("apply", [](Canvas& c, const Colour& ink, const Colour&) {
        c.Fill(Polygon({{4.5, 2.8}, {12.2, 7.5}, {4.5, 12.2}}), ink);
    });

    twins("bearth", [](Canvas& c, const Colour& ink, const Colour&) { Globe(c, 7.5, 7.5, 6.2, ink, 1.2); });
    twins("butdegree", [](Canvas& c, const Colour& ink, const Colour&) {
        // The same red-channel test as geobg picks the hover look.
        const bool hover = ink.r == kAccent.r;
        c.Fill(RoundRect(0.5, 0.5, 20.5, 7.5, 3.5), hover ? kAccent : Rgb(100, 100, 100));
        // In the tiny font "DEG" is 4*3-1 = 11 wide, so x = 5 centres it in the 21-wide badge.
        DrawText(c, "DEG", 5, 1, 1, hover ? kOnMark : kLabelInk, true);
    });
    twins("openexp", [](Canvas& c, const Colour& ink, const Colour& bg) {
        c.Fill(Polygon({{1.5, 4}, {5.5, 4}, {6.8, 5.4}, {11.5, 5.4}, {11.5, 13}, {1.5, 13}}), ink);
        // A thick line and a disc in the background colour clear room round the arrow before the
        // thin ink shaft goes on top.
        c.Fill(Union({Line(6.5, 10.5, 12.2, 4.8, 3.6), Circle(12.8, 3.2, 3.2)}), bg);
        c.Fill(Line(6.5, 10.5, 11.6, 5.4, 1.5), ink);
        c.Fill(ArrowHead(14, 2, 1, -1, 4, 2.4), ink);
    });
    twins("buttime", [](Canvas& c, const Colour& ink, const Colour&) {
        c.Fill(Union({Ring(7.5, 7.5, 5.8, 1.4), Line(7.5, 7.5, 7.5, 3.8, 1.4), Line(7.5, 7.5, 10.2, 8.9, 1.4)}), ink);
    });
    p["setbutton.png"] = [](Canvas& c, const Colour&) {
        // The gradient factor y/15 runs from 0 at the top of the picture to 1 at its bottom.
        c.Shade(RoundRect(1, 1, 14, 14, 3), [](double, double y) { return Mix(Rgb(140, 140, 140), Rgb(92, 92, 92), y / 15); });
        c.Fill(Minus(RoundRect(1, 1, 14, 14, 3), RoundRect(2, 2, 13, 13, 2.2)), Rgb(160, 160, 160, 0.8));
        c.Fill(Circle(7.5, 7.5, 2.3), kAccent);
    };
    for (const auto& [name, digit] : std::map<std::string, std::string>{{"no1", "1"}, {"no2", "2"}})
    {
        const std::string text = digit;
        p[name + ".png"] = [text](Canvas& c, const Colour&) {
            c.Fill(Ring(7.5, 7.5, 6.3, 1.2), kInkDim);
            // A 5 x 7 digit drawn at (5, 4) covers 5..10 by 4..11, centred on 7.5.
            DrawText(c, text, 5, 4, 1, kInk);
        };
        p[name + "_mo.png"] = [text](Canvas& c, const Colour&) {
            c.Fill(Circle(7.5, 7.5, 6.9), kAccent);
            DrawText(c, text, 5, 4, 1, kOnMark);
        };
    }
    twins("plate_move", [](Canvas& c, const Colour& ink, const Colour&) {
        c.Fill(Union({Line(11, 5, 11, 17, 1.6), Line(5, 11, 17, 11, 1.6), ArrowHead(11, 2, 0, -1, 4, 3),
                      ArrowHead(11, 20, 0, 1, 4, 3), ArrowHead(2, 11, -1, 0, 4, 3), ArrowHead(20, 11, 1, 0, 4, 3)}),
               ink);
    });
    twins("prevmakebutton", [](Canvas& c, const Colour& ink, const Colour&) {
        PictureMark(c, 1.5, 3, 13.5, 12.5, ink);
    });
    twins("but_addobject", [](Canvas& c, const Colour& ink, const Colour&) {
        // The first point is repeated at the end so the polyline closes the hexagon.
        const std::vector<std::pair<double, double>> hull = {{7.5, 1.8}, {12.8, 4.6}, {12.8, 10.4},
                                                             {7.5, 13.2}, {2.2, 10.4}, {2.2, 4.6}, {7.5, 1.8}};
        // The top face is tinted at alpha 0.35, and the edges are drawn over it.
        c.Fill(Polygon({{7.5, 1.8}, {12.8, 4.6}, {7.5, 7.4}, {2.2, 4.6}}), Colour{ink.r, ink.g, ink.b, 0.35});
        c.Fill(Union({Polyline(hull, 1.2), Line(7.5, 7.4, 7.5, 13.2, 1.2), Line(7.5, 7.4, 2.2, 4.6, 1.2),
                      Line(7.5, 7.4, 12.8, 4.6, 1.2)}),
               ink);
    });
    p["but_importfimage.png"] = [](Canvas& c, const Colour&) {
        PictureMark(c, 1, 1, 12, 9.5, kInk);
        c.Fill(Line(4, 12.6, 11, 12.6, 1.5), kInk);
        c.Fill(ArrowHead(14.2, 12.6, 1, 0, 3.4, 2.4), kInk);
    };

    p["about.png"] = [](Canvas& c, const Colour&) {
        c.Shade(Rect(0, 0, 350, 450),
                [](double, double y) { return Mix(Rgb(240, 241, 244), Rgb(214, 218, 225), y / 450); });
        // A mirror ball, the object these sets are made for.
        const double cx = 66, cy = 54, r = 38;
        // u and v place the pixel in disc radii from the centre; `up` lightens toward the top,
        // `spot` is a highlight peaking at (-0.35, -0.4), and `rim` darkens by up to 60% beyond
        // 0.75 of the radius.
        c.Shade(Circle(cx, cy, r), [=](double x, double y) {
            const double u = (x - cx) / r, v = (y - cy) / r;
            const double up = std::clamp(0.5 - v * 0.6, 0.0, 1.0);
            Colour sky = Mix(Rgb(70, 78, 92), Rgb(168, 182, 204), up);
            const double spot = std::exp(-((u + 0.35) * (u + 0.35) + (v + 0.4) * (v + 0.4)) * 18);
            sky = Mix(sky, SkinColour("Cinputsel"), std::min(1.0, spot * 1.4));
            const double rim = std::clamp((std::hypot(u, v) - 0.75) * 3, 0.0, 1.0);
            return Mix(sky, Rgb(40, 44, 52), rim * 0.6);
        });
        c.Fill(Union({EllipseRing(cx, cy, r * 0.42, r - 1, 0.8), Intersect(Circle(cx, cy, r - 1), Rect(0, cy - 0.4, 350, cy + 0.4)),
                      EllipseRing(cx, cy, r - 1, r * 0.3, 0.8)}),
               Rgb(255, 255, 255, 0.25));
        // At scale 4 the title is (6*7-1)*4 = 164 pixels wide.
        DrawText(c, "TESSARO", 122, 30, 4, Rgb(48, 50, 56));
        DrawText(c, "IMAGE BASED LIGHTING SETS", 123, 70, 1, Rgb(96, 100, 108));
        c.Fill(Rect(10, 99, 340, 101), SkinColour("Cinputsel"));
    };
    // The window icon, drawn on a 32-pixel grid and scaled to each size the desktop may ask for.
    for (const char* name : {"sample16.png", "sample.png", "sample48.png", "sample64.png"})
        p[name] = [](Canvas& c, const Colour&) {
            // Every length is multiplied by k, so a 64-pixel canvas gives k = 2.
            const double k = c.Width() / 32.0;
            c.Fill(RoundRect(1 * k, 1 * k, 31 * k, 31 * k, 6 * k), Rgb(46, 46, 50));
            const double cx = 16 * k, cy = 16 * k, r = 11.5 * k;
            // The gradient factor goes from 0 at the top of the disc to 1 at its bottom.
            c.Shade(Circle(cx, cy, r), [=](double, double y) { return Mix(Rgb(176, 188, 206), Rgb(58, 64, 76), (y - cy + r) / (2 * r)); });
            c.Fill(Circle(12 * k, 11.5 * k, 3.4 * k), SkinColour("Cinputsel"));
            c.Fill(Union({EllipseRing(cx, cy, r * 0.42, r - 0.5 * k, 0.9 * k),
                          Intersect(Circle(cx, cy, r - 0.5 * k), Rect(0, cy - 0.45 * k, 32 * k, cy + 0.45 * k))}),
                   Rgb(255, 255, 255, 0.3));
        };
    return p;
}

bool SavePng(const Canvas& canvas, const std::string& path, bool withAlpha)
{
    const int bpp = withAlpha ? 32 : 24;
    // The image handle wraps the FreeImage bitmap, and the function returns false if allocation
    // fails.
    FreeImagePtr image(FreeImage_Allocate(canvas.Width(), canvas.Height(), bpp));
    if (!image)
        return false;
    for (int y = 0; y < canvas.Height(); ++y)
    {
        // FreeImage stores scanlines bottom-up, so canvas row y goes to image row Height-1-y.
        BYTE* row = FreeImage_GetScanLine(image.get(), canvas.Height() - 1 - y);
        // Moves 3 bytes per pixel without alpha and 4 with it.
        for (int x = 0; x < canvas.Width(); ++x, row += bpp / 8)
        {
            const Colour p = canvas.Pixel(x, y);
            // Channels are assumed in 0..1; the +0.5 rounds to nearest and out-of-range values are
            // clamped to 0..255.
            row[FI_RGBA_RED] = SaturateToByte(static_cast<float>(p.r * 255 + 0.5));
            row[FI_RGBA_GREEN] = SaturateToByte(static_cast<float>(p.g * 255 + 0.5));
            row[FI_RGBA_BLUE] = SaturateToByte(static_cast<float>(p.b * 255 + 0.5));
            if (withAlpha)
                row[FI_RGBA_ALPHA] = SaturateToByte(static_cast<float>(p.a * 255 + 0.5));
        }
    }
    return FreeImage_Save(FIF_PNG, image.get(), path.c_str(), PNG_DEFAULT) == TRUE;
}

const SkinPictureSize& Find(const char* fileName)
{
    // Ends the program with status 1 if the name is not in kSkinPictureSizes.
    for (const SkinPictureSize& entry : kSkinPictureSizes)
        if (std::strcmp(entry.fileName, fileName) == 0)
            return entry;
    std::fprintf(stderr, "no picture %s\n", fileName);
    std::exit(1);
}

Canvas Render(const SkinPictureSize& entry, const std::map<std::string, Painter>& painters)
{
    const Colour background = BackgroundColour(entry.background);
    // The canvas starts filled with the background, and the painter gets the same colour for its
    // cut-outs.
    Canvas canvas(entry.width, entry.height, background);
    // at() throws if a listed picture has no painter.
    painters.at(entry.fileName)(canvas, background);
    return canvas;
}

// The picture's texts are the rows kSkinPictureTexts lists for it, in order.
bool TextsAsListed(const SkinPictureSize& entry, const Canvas& canvas)
{
    // Rows are collected in table order, and the drawn texts must match them position for
    // position.
    std::vector<const SkinPictureText*> listed;
    for (const SkinPictureText& row : kSkinPictureTexts)
        if (std::strcmp(row.fileName, entry.fileName) == 0)
            listed.push_back(&row);
    const std::vector<TextMark>& drawn = canvas.Texts();
    bool same = drawn.size() == listed.size();
    for (size_t i = 0; same && i < drawn.size(); ++i)
        same = drawn[i].text == listed[i]->text && drawn[i].x == listed[i]->x && drawn[i].y == listed[i]->y &&
               drawn[i].scale == listed[i]->scale && drawn[i].tiny == listed[i]->tiny;
    if (!same)
        std::fprintf(stderr, "%s carries texts that kSkinPictureTexts does not list as drawn\n", entry.fileName);
    return same;
}

int WritePictures(const std::string& folder)
{
    std::error_code error;
    // A failure to create the folder is not reported here; it shows up as the first failed
    // SavePng.
    std::filesystem::create_directories(folder, error);
    const auto painters = Painters();
    for (const SkinPictureSize& entry : kSkinPictureSizes)
    {
        const std::string path = (std::filesystem::path(folder) / entry.fileName).string();
        const Canvas picture = Render(entry, painters);
        // Stops at the first mismatch with status 1, and pictures written before it stay on disk.
        if (!TextsAsListed(entry, picture))
            return 1;
        // Transparent pictures keep their alpha; the others are opaque like the About picture must be.
        if (!SavePng(picture, path, entry.background == SkinBackground::Transparent))
        {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

// Every picture at its own size and three times larger, each over the colour it is drawn on, with its name.
int WriteContactSheet(const std::string& path)
{
    const auto painters = Painters();
    constexpr int kColumns = 6, kCellWidth = 190, kCellHeight = 150, kZoom = 3;
    std::vector<const SkinPictureSize*> small, large;
    for (const SkinPictureSize& entry : kSkinPictureSizes)
        (entry.width > 60 ? large : small).push_back(&entry);
    // Rounds up, so a partly filled last row still gets space.
    const int rows = (static_cast<int>(small.size()) + kColumns - 1) / kColumns;
    // 480 extra pixels hold the strip of large pictures and the card overlays.
    Canvas sheet(kColumns * kCellWidth, rows * kCellHeight + 480, Rgb(34, 34, 36));
    for (size_t i = 0; i < small.size(); ++i)
    {
        const SkinPictureSize& entry = *small[i];
        const int x = static_cast<int>(i % kColumns) * kCellWidth + 8;
        const int y = static_cast<int>(i / kColumns) * kCellHeight + 6;
        std::string name = entry.fileName;
        // Drops the last four characters, the ".png" of every table name.
        name = name.substr(0, name.size() - 4);
        DrawText(sheet, name, x, y, 1, Rgb(200, 200, 200));
        // Transparent pictures are shown over Cbg so they can be seen.
        const Colour back = entry.background == SkinBackground::Transparent ? SkinColour("Cbg")
                                                                            : BackgroundColour(entry.background);
        const Canvas picture = Render(entry, painters);
        sheet.Fill(Rect(x, y + 12, x + kCellWidth - 16, y + kCellHeight - 10), back);
        // Drawn once at 1x and once at kZoom, side by side in the cell.
        sheet.Draw(picture, x + 6, y + 18);
        sheet.Draw(picture, x + 40, y + 18, kZoom);
    }
    int x = 8;
    for (const SkinPictureSize* entry : large)
    {
        // Large pictures are placed left to right, each followed by a 20-pixel gap.
        sheet.Draw(Render(*entry, painters), x, rows * kCellHeight + 10);
        x += entry->width + 20;
    }
    // The window icon again, large.
    sheet.Draw(Render(Find("sample.png"), painters), x, rows * kCellHeight + 10, 4);
    // The browser's page buttons as they show a set's projections: the map icon laid over the card at (4, 12).
    const char* const overlays[][2] = {{"thmbg.png", "map_sphere.png"}, {"bgbg.png", "map_cyl.png"},
                                       {"envbg_mo.png", "map_ang.png"}, {"refbg.png", "map_rect.png"}};
    int ox = x;
    for (const auto& pair : overlays)
    {
        Canvas card = Render(Find(pair[0]), painters);
        card.Draw(Render(Find(pair[1]), painters), 4, 12);
        // The composed card is flattened onto Cbg before being drawn at kZoom.
        Canvas onBackground(card.Width(), card.Height(), SkinColour("Cbg"));
        onBackground.Draw(card, 0, 0);
        sheet.Draw(onBackground, ox, rows * kCellHeight + 160, kZoom);
        ox += 30 * kZoom;
    }
    return SavePng(sheet, path, false) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    FreeImage_Initialise(FALSE);
    int result = 0;
    bool any = false;
    // Options are read in pairs, an unknown option and its value are skipped, a trailing odd
    // argument is ignored, and the loop stops after the first failure.
    for (int i = 1; i + 1 < argc && result == 0; i += 2)
    {
        if (std::strcmp(argv[i], "--out") == 0)
            result = WritePictures(argv[i + 1]), any = true;
        else if (std::strcmp(argv[i], "--contact-sheet") == 0)
            result = WriteContactSheet(argv[i + 1]), any = true;
    }
    FreeImage_DeInitialise();
    // Exits with status 2 when no recognised option was given, even if other arguments were
    // present.
    if (!any)
    {
        std::fprintf(stderr, "usage: %s [--out <folder>] [--contact-sheet <file.png>]\n", argv[0]);
        return 2;
    }
    return result;
}
