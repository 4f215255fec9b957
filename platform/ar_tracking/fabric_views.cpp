/*
 * Models a print lying on bent, wrinkled fabric, reports where its points land in a camera frame,
 * and draws it there. Print pixels become metres from the print's centre, FabricShape::place lays
 * them on the cylinder and its wrinkles, and SurfaceTruth turns, moves and projects them.
 * drawOnSurface sends its mesh vertices through the same calls, so the picture and the truth agree
 * as long as the print has the size stored in printSize.
 */
#include "platform/ar_tracking/fabric_views.h"

#include "platform/ar_tracking/synthetic_views.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace engine::tracking::synthetic {

namespace {

constexpr double kPi = 3.14159265358979323846;

cv::Point2d axisOf(double deg) {
    return {std::cos(deg * kPi / 180), std::sin(deg * kPi / 180)};
}

double dot(cv::Point2d a, cv::Point2d b) {
    return a.x * b.x + a.y * b.y;
}

} // namespace

cv::Vec3d FabricShape::place(cv::Point2d flat) const {
    // At 90 degrees the axis is (0, 1) and across is (1, 0). Across, axis and outward z stay
    // right-handed at other angles, so the print is not mirrored.
    const cv::Point2d axis = axisOf(axisDeg), across(axis.y, -axis.x);
    const double s = dot(flat, across), t = dot(flat, axis);
    cv::Vec3d point(flat.x, flat.y, 0), up(0, 0, 1);
    if (radiusMetres > 0) {
        // Lengths across the axis are kept: the arc s from the middle ends at angle s / r.
        const double angle = s / radiusMetres, sideways = radiusMetres * std::sin(angle);
        // With r = 0.3 m and s = 0.1 m the angle is 0.333 rad: the point lies 0.098 m sideways and
        // 0.0165 m behind the middle, which stays at z = 0.
        point = cv::Vec3d(t * axis.x + sideways * across.x, t * axis.y + sideways * across.y,
                          -radiusMetres * (1 - std::cos(angle)));
        up = cv::Vec3d(std::sin(angle) * across.x, std::sin(angle) * across.y, std::cos(angle));
    }
    double lift = 0;
    for (const Wrinkle& w : wrinkles) {
        const cv::Point2d off = flat - w.centre;
        const double fade = std::exp(-dot(off, off) / (2 * w.reach * w.reach));
        lift += w.depth * fade * std::cos(2 * kPi * dot(flat, w.direction) / w.wavelength + w.phase);
    }
    return point + lift * up;
}

cv::Vec3d FabricShape::normal(cv::Point2d flat) const {
    // Central differences over 0.1 mm each way take in bend and wrinkles alike, with no separate
    // formula to keep in step with place(). With x right and y up, dx cross dy points out of the
    // printed side.
    const double e = 1e-4;
    const cv::Vec3d dx = place(flat + cv::Point2d(e, 0)) - place(flat - cv::Point2d(e, 0));
    const cv::Vec3d dy = place(flat + cv::Point2d(0, e)) - place(flat - cv::Point2d(0, e));
    const cv::Vec3d n = dx.cross(dy);
    return n / cv::norm(n);
}

FabricShape drawFabricShape(double widthMetres, const FabricSettings& s, cv::RNG& rng) {
    FabricShape shape;
    const bool bent = rng.uniform(0.0, 1.0) >= s.unbentShare;
    if (bent) {
        // Drawn evenly in the logarithm: with the default 1.5 to 6 widths, half the draws fall
        // below 3. The minimum must be above zero, and a maximum below it counts as equal to it.
        const double low = std::log(s.minRadiusWidths),
                     high = std::log(std::max(s.minRadiusWidths, s.maxRadiusWidths));
        shape.radiusMetres = widthMetres * std::exp(rng.uniform(low, high + 1e-12));
        shape.axisDeg = 90 + rng.uniform(-20.0, 20.0);
    }
    // An unbent print skips this draw and gets wrinkles regardless, so the shape has at least one
    // of the two.
    if (!bent || rng.uniform(0.0, 1.0) < s.wrinkledShare) {
        const int folds = rng.uniform(1, 4);
        for (int i = 0; i < folds; ++i) {
            Wrinkle w;
            w.direction = axisOf(rng.uniform(0.0, 180.0));
            w.centre = {rng.uniform(-widthMetres / 3, widthMetres / 3),
                        rng.uniform(-widthMetres / 4, widthMetres / 4)};
            // Drawn before the depth because it caps it: for a 0.2 m print it is at least 0.04 m,
            // which allows 4 mm, so the default limit of 3 mm passes uncut.
            w.wavelength = widthMetres * rng.uniform(0.2, 0.5);
            // At most a slope of about 0.6, so a fold does not hide much of itself.
            w.depth = std::min(widthMetres * s.maxWrinkleDepth * rng.uniform(0.4, 1.0), w.wavelength / 10);
            w.reach = widthMetres * rng.uniform(0.15, 0.4);
            w.phase = rng.uniform(0.0, 2 * kPi);
            shape.wrinkles.push_back(w);
        }
    }
    return shape;
}

cv::Vec3d SurfaceTruth::inCamera(cv::Point2f printPx) const {
    // One scale serves both axes, and y flips from down to up: on a 400 x 300 px print 0.2 m wide
    // a pixel is 0.5 mm, and (0, 0) becomes (-0.1, 0.075).
    const double scale = widthMetres / printSize.width;
    const cv::Point2d flat(printPx.x * scale - widthMetres / 2, (printSize.height / 2.0 - printPx.y) * scale);
    return rotation * shape.place(flat) + translation;
}

cv::Point2f SurfaceTruth::project(cv::Point2f printPx) const {
    const cv::Vec3d p = inCamera(printPx);
    return {float(camera.fx * p[0] / p[2] + camera.cx), float(camera.fy * p[1] / p[2] + camera.cy)};
}

std::vector<cv::Point2f> SurfaceTruth::corners() const {
    const float w = float(printSize.width), h = float(printSize.height);
    return {project({0, 0}), project({w, 0}), project({w, h}), project({0, h})};
}

std::vector<cv::Point2f> SurfaceTruth::gridPoints(int cols, int rows) const {
    std::vector<cv::Point2f> points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            points.emplace_back(float(printSize.width) * c / std::max(1, cols - 1),
                                float(printSize.height) * r / std::max(1, rows - 1));
    return points;
}

bool SurfaceTruth::inFront() const {
    const auto grid = gridPoints(17, 13);
    return std::all_of(grid.begin(), grid.end(), [&](cv::Point2f p) { return inCamera(p)[2] > 0.02; });
}

SurfaceTruth shirtInMotion(const CameraIntrinsics& camera, cv::Size printSize, double phase) {
    const PrintView view{10 + 25 * phase,
                         -20 + 30 * phase,
                         15 * std::sin(6 * phase),
                         0.55,
                         {0.06 * std::sin(4 * phase), 0.04 * std::cos(3 * phase)}};
    const auto truth = viewOf(camera, printSize, 0.2, view);
    FabricShape shape;
    shape.radiusMetres = 0.2 * (3 - 1.5 * phase);
    shape.axisDeg = 85;
    // The direction has to be of unit length (0.64 + 0.36 = 1), or the wavelength would be off.
    // Adding `phase` to the ripple makes its crests drift through the sequence.
    shape.wrinkles.push_back({{0.8, 0.6}, {0.03, -0.02}, 0.06, 0.002 + 0.002 * phase, 0.05, 0.5 + phase});
    return {camera, truth.rotation, truth.translation, printSize, 0.2, shape};
}

namespace {

// A corner of the mesh the print is drawn through.
struct MeshVertex {
    cv::Point2f at;    // in the frame
    cv::Point2f print; // in the print
    float depth = 0;
    float shade = 1;
};

// The frame's pixels that the print covers: where each comes from in the print, and its light.
struct SurfaceRaster {
    // A mapX below zero marks a pixel the print does not reach; depth starts at the largest float
    // so that the first triangle there wins.
    cv::Mat mapX, mapY, depth, shade;

    explicit SurfaceRaster(cv::Size size)
        : mapX(size, CV_32F, cv::Scalar(-1)), mapY(size, CV_32F, cv::Scalar(-1)),
          depth(size, CV_32F, cv::Scalar(FLT_MAX)), shade(size, CV_32F, cv::Scalar(1)) {}

    // Fills one triangle, front side only (the mesh's triangles keep the print's winding).
    void fill(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
        const auto edge = [](cv::Point2f p, cv::Point2f q, cv::Point2f r) {
            return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        };
        // Twice the signed area. With y down it is positive for corners running clockwise in the
        // frame, as on a print seen from the front; a patch turned away comes out negative and is
        // dropped along with slivers too thin to divide by.
        const float area = edge(a.at, b.at, c.at);
        if (area <= 1e-6f) return;
        const int x0 = std::max(0, int(std::floor(std::min({a.at.x, b.at.x, c.at.x}))));
        const int x1 = std::min(mapX.cols - 1, int(std::ceil(std::max({a.at.x, b.at.x, c.at.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({a.at.y, b.at.y, c.at.y}))));
        const int y1 = std::min(mapX.rows - 1, int(std::ceil(std::max({a.at.y, b.at.y, c.at.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const cv::Point2f p{float(x), float(y)};
                // Each weight belongs to the corner opposite its edge, and the three sum to 1. The
                // small negative tolerance below lets both neighbours claim a pixel on their
                // shared edge, so rounding leaves no gaps.
                const float wa = edge(b.at, c.at, p) / area, wb = edge(c.at, a.at, p) / area,
                            wc = 1 - wa - wb;
                if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
                const float z = wa * a.depth + wb * b.depth + wc * c.depth;
                if (z >= depth.at<float>(y, x)) continue;
                depth.at<float>(y, x) = z;
                mapX.at<float>(y, x) = wa * a.print.x + wb * b.print.x + wc * c.print.x;
                mapY.at<float>(y, x) = wa * a.print.y + wb * b.print.y + wc * c.print.y;
                shade.at<float>(y, x) = wa * a.shade + wb * b.shade + wc * c.shade;
            }
    }
};

// Light from above and behind the camera; the shade is relative to the flat print's, so a flat
// print keeps its colours and the fabric darkens where it turns away.
float shadeAt(const SurfaceTruth& s, cv::Point2f printPx) {
    const cv::Vec3d toLight = cv::normalize(cv::Vec3d(0.2, -0.4, -1));
    const double scale = s.widthMetres / s.printSize.width;
    const cv::Point2d flat(printPx.x * scale - s.widthMetres / 2,
                           (s.printSize.height / 2.0 - printPx.y) * scale);
    const double here = (s.rotation * s.shape.normal(flat)).dot(toLight);
    const double plain = (s.rotation * cv::Vec3d(0, 0, 1)).dot(toLight);
    // The floor of 0.1 keeps the division away from zero. A slope at 0.5 against a plain 0.9 gives
    // 0.56; one turned from the light, against 0.8, gives 0.125 and is raised to 0.4.
    return float(std::clamp(std::max(0.1, here) / std::max(0.1, plain), 0.4, 1.3));
}

} // namespace

void drawOnSurface(cv::Mat& frame, const cv::Mat& print, const SurfaceTruth& surface) {
    constexpr int kStep = 6; // print px between mesh vertices
    // Rounded up, plus one vertex to close the last cell: 400 px give 68 columns, and the last
    // vertex, at 402, is pulled back to 400.
    const int cols = (print.cols + kStep - 1) / kStep + 1, rows = (print.rows + kStep - 1) / kStep + 1;
    std::vector<MeshVertex> mesh;
    std::vector<bool> usable;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const cv::Point2f p(float(std::min(c * kStep, print.cols)),
                                float(std::min(r * kStep, print.rows)));
            const cv::Vec3d inCamera = surface.inCamera(p);
            usable.push_back(inCamera[2] > 0.02);
            mesh.push_back({surface.project(p), p, float(inCamera[2]), shadeAt(surface, p)});
        }
    SurfaceRaster raster(frame.size());
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            const size_t i = size_t(r * cols + c), right = i + 1, down = i + size_t(cols), both = down + 1;
            // One corner too near or behind the camera drops the whole cell, since that corner's
            // projection is meaningless.
            if (!usable[i] || !usable[right] || !usable[down] || !usable[both]) continue;
            raster.fill(mesh[i], mesh[right], mesh[both]);
            raster.fill(mesh[i], mesh[both], mesh[down]);
        }
    cv::Mat drawn, lit;
    // Replication keeps the print's last row and column from blending with black. Pixels outside
    // the print also get a border colour here, but the mask at the end leaves them out.
    cv::remap(print, drawn, raster.mapX, raster.mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    drawn.convertTo(lit, CV_32F);
    cv::Mat shade;
    cv::merge(std::vector<cv::Mat>(size_t(print.channels()), raster.shade), shade);
    lit = lit.mul(shade);
    lit.convertTo(drawn, frame.type());
    // The print needs as many channels as the frame: otherwise copyTo would allocate a new frame
    // and lose the background.
    drawn.copyTo(frame, raster.mapX >= 0);
}

} // namespace engine::tracking::synthetic
