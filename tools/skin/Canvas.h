// A tiny anti-aliased drawing surface for the skin generator: shapes are inside-tests in pixel coordinates
// (pixel (x, y) covers [x, x + 1) x [y, y + 1), y downwards), sampled 5 x 5 times per pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace skin {

struct Colour
{
    double r = 0, g = 0, b = 0, a = 1;  // 0..1, straight alpha
};

inline Colour Rgb(int r, int g, int b, double a = 1.0)
{
    return {r / 255.0, g / 255.0, b / 255.0, a};
}

inline Colour Mix(const Colour& from, const Colour& to, double t)
{
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

// An inside-test with the box it can be true in, so that drawing visits only that box.
struct Shape
{
    std::function<bool(double, double)> inside;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool operator()(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1 && inside(x, y); }
};

inline Shape MakeShape(double x0, double y0, double x1, double y1, std::function<bool(double, double)> inside)
{
    return Shape{std::move(inside), x0, y0, x1, y1};
}

using Shader = std::function<Colour(double, double)>;

// --- shapes ------------------------------------------------------------------------------------------------

inline Shape Circle(double cx, double cy, double r)
{
    return MakeShape(cx - r, cy - r, cx + r, cy + r, [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
}

inline Shape Ellipse(double cx, double cy, double rx, double ry)
{
    return MakeShape(cx - rx, cy - ry, cx + rx, cy + ry, [=](double x, double y) {
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    });
}

// A ring of the given width centred on radius r.
inline Shape Ring(double cx, double cy, double r, double width)
{
    const double o = r + width / 2;
    return MakeShape(cx - o, cy - o, cx + o, cy + o, [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        return std::abs(d - r) <= width / 2;
    });
}

// An elliptic outline of about the given width.
inline Shape EllipseRing(double cx, double cy, double rx, double ry, double width)
{
    const double ox = rx + width / 2, oy = ry + width / 2;
    return MakeShape(cx - ox, cy - oy, cx + ox, cy + oy, [=](double x, double y) {
        const double u = (x - cx) / (rx + width / 2), v = (y - cy) / (ry + width / 2);
        const double ui = (x - cx) / std::max(0.01, rx - width / 2), vi = (y - cy) / std::max(0.01, ry - width / 2);
        return u * u + v * v <= 1.0 && ui * ui + vi * vi >= 1.0;
    });
}

inline Shape Rect(double x0, double y0, double x1, double y1)
{
    return MakeShape(x0, y0, x1, y1, [](double, double) { return true; });
}

inline Shape RoundRect(double x0, double y0, double x1, double y1, double radius)
{
    return MakeShape(x0, y0, x1, y1, [=](double x, double y) {
        const double cx = std::clamp(x, x0 + radius, x1 - radius);
        const double cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    });
}

// A segment with round ends.
inline Shape Line(double ax, double ay, double bx, double by, double width)
{
    const double h = width / 2;
    return MakeShape(std::min(ax, bx) - h, std::min(ay, by) - h, std::max(ax, bx) + h, std::max(ay, by) + h, [=](double x, double y) {
        const double dx = bx - ax, dy = by - ay;
        const double length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double px = ax + t * dx - x, py = ay + t * dy - y;
        return px * px + py * py <= width * width / 4;
    });
}

inline Shape Polygon(std::vector<std::pair<double, double>> points)
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& [x, y] : points)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    return MakeShape(x0, y0, x1, y1, [points = std::move(points)](double x, double y) {
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
        return inside;
    });
}

inline Shape Union(std::vector<Shape> shapes);

// Connected segments through the points.
inline Shape Polyline(std::vector<std::pair<double, double>> points, double width)
{
    std::vector<Shape> parts;
    for (size_t i = 1; i < points.size(); ++i)
        parts.push_back(Line(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second, width));
    return Union(std::move(parts));
}

// Part of a ring between two angles (degrees, 0 to the right, counted clockwise on screen).
inline Shape Arc(double cx, double cy, double r, double width, double fromDegrees, double toDegrees)
{
    const double o = r + width / 2;
    return MakeShape(cx - o, cy - o, cx + o, cy + o, [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        if (std::abs(d - r) > width / 2)
            return false;
        double a = std::atan2(y - cy, x - cx) * 180.0 / M_PI;
        double from = fromDegrees, to = toDegrees;
        while (to < from)
            to += 360;
        while (a < from)
            a += 360;
        return a <= to;
    });
}

inline Shape Union(std::vector<Shape> shapes)
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Shape& s : shapes)
        x0 = std::min(x0, s.x0), y0 = std::min(y0, s.y0), x1 = std::max(x1, s.x1), y1 = std::max(y1, s.y1);
    return MakeShape(x0, y0, x1, y1, [shapes = std::move(shapes)](double x, double y) {
        for (const Shape& s : shapes)
            if (s(x, y))
                return true;
        return false;
    });
}

inline Shape Minus(Shape a, Shape b)
{
    const double x0 = a.x0, y0 = a.y0, x1 = a.x1, y1 = a.y1;
    return MakeShape(x0, y0, x1, y1, [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) && !b(x, y); });
}

inline Shape Intersect(Shape a, Shape b)
{
    const double x0 = std::max(a.x0, b.x0), y0 = std::max(a.y0, b.y0), x1 = std::min(a.x1, b.x1), y1 = std::min(a.y1, b.y1);
    return MakeShape(x0, y0, x1, y1, [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) && b(x, y); });
}

// --- the surface -------------------------------------------------------------------------------------------

// A text written on a canvas, where and how large.
struct TextMark
{
    std::string text;
    double x = 0, y = 0, scale = 1;
    bool tiny = false;
};

class Canvas
{
public:
    Canvas(int width, int height, Colour fill = {0, 0, 0, 0})
        : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height)
    {
        for (Colour& p : m_pixels)
            p = Premultiplied(fill);
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void Fill(const Shape& shape, const Colour& colour)
    {
        Shade(shape, [&](double, double) { return colour; });
    }

    void Shade(const Shape& shape, const Shader& shader)
    {
        constexpr int kSamples = 5;
        const int xs = std::max(0, static_cast<int>(std::floor(shape.x0)));
        const int ys = std::max(0, static_cast<int>(std::floor(shape.y0)));
        const int xe = std::min(m_width, static_cast<int>(std::ceil(shape.x1)) + 1);
        const int ye = std::min(m_height, static_cast<int>(std::ceil(shape.y1)) + 1);
        for (int y = ys; y < ye; ++y)
            for (int x = xs; x < xe; ++x)
            {
                int hits = 0;
                for (int j = 0; j < kSamples; ++j)
                    for (int i = 0; i < kSamples; ++i)
                        hits += shape(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples) ? 1 : 0;
                if (hits == 0)
                    continue;
                Colour c = shader(x + 0.5, y + 0.5);
                c.a *= static_cast<double>(hits) / (kSamples * kSamples);
                Over(x, y, c);
            }
    }

    // Lays another canvas over this one with its top left-hand corner at (x, y), each pixel scale x scale.
    void Draw(const Canvas& other, int x, int y, int scale = 1)
    {
        for (int j = 0; j < other.m_height * scale; ++j)
            for (int i = 0; i < other.m_width * scale; ++i)
            {
                const int tx = x + i, ty = y + j;
                if (tx < 0 || ty < 0 || tx >= m_width || ty >= m_height)
                    continue;
                const Colour& p = other.m_pixels[static_cast<size_t>(j / scale) * other.m_width + i / scale];
                OverPremultiplied(tx, ty, p);
            }
    }

    // What DrawText wrote, in order: the texts a picture carries.
    void NoteText(TextMark mark) { m_texts.push_back(std::move(mark)); }
    const std::vector<TextMark>& Texts() const { return m_texts; }

    // Straight-alpha colour of a pixel.
    Colour Pixel(int x, int y) const
    {
        const Colour& p = m_pixels[static_cast<size_t>(y) * m_width + x];
        if (p.a <= 0)
            return {0, 0, 0, 0};
        return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
    }

private:
    static Colour Premultiplied(const Colour& c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

    void Over(int x, int y, const Colour& c) { OverPremultiplied(x, y, Premultiplied(c)); }

    void OverPremultiplied(int x, int y, const Colour& c)
    {
        Colour& d = m_pixels[static_cast<size_t>(y) * m_width + x];
        const double keep = 1.0 - c.a;
        d = {c.r + d.r * keep, c.g + d.g * keep, c.b + d.b * keep, c.a + d.a * keep};
    }

    int m_width;
    int m_height;
    std::vector<Colour> m_pixels;  // premultiplied
    std::vector<TextMark> m_texts;
};

// --- text: a 5 x 7 capital font (and a 3 x 5 one for the tiniest labels) -------------------------------------

const char* const* Glyph5x7(char c);
const char* const* Glyph3x5(char c);

// The cells of the font's pixels that a text covers, each a square of `scale` pixels, the first glyph's top
// left-hand corner at (x, y).
Shape TextShape(const std::string& text, double x, double y, double scale, bool tiny = false);
// Draws text with each font pixel a square of `scale` pixels and notes it on the canvas; returns the width used.
int DrawText(Canvas& canvas, const std::string& text, double x, double y, double scale, const Colour& colour,
             bool tiny = false);
int TextWidth(const std::string& text, double scale, bool tiny = false);

}  // namespace skin
