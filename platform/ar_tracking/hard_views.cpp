/*
 * Builds test pictures of prints as a camera might see them, together with the truth about where
 * each print lies. A seed drives the choice of frame kind, the background, then for each print a
 * pose, uneven light and perhaps a fabric shape, and last the camera's own blur, exposure, noise
 * and compression. Poses are found by trial: a view is drawn, its distance is adjusted until the
 * print covers the wanted area, and it is kept only if it fits its region. The draws come from
 * generators passed by reference, so adding, removing or reordering one changes the pictures later
 * draws produce.
 */
#include "platform/ar_tracking/hard_views.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine::tracking::synthetic {

const char* frameKindName(FrameKind kind) {
    switch (kind) {
    case FrameKind::Single: return "single";
    case FrameKind::Partial: return "partial";
    case FrameKind::Two: return "two";
    case FrameKind::Distracted: return "distracted";
    case FrameKind::NoTarget: return "no-target";
    }
    return "?";
}

// Multiplies the print by a linear gradient, a shadow spreading from one corner and a colour tint.
// It needs an 8-bit print of three channels, because the rows are walked as Vec3f. Products above
// 1 are clipped to 255 on the way back.
cv::Mat lightUnevenly(const cv::Mat& print, cv::RNG& rng) {
    cv::Mat lit;
    print.convertTo(lit, CV_32FC3, 1.0 / 255);
    const double slope = rng.uniform(0.3, 0.8), angle = rng.uniform(0.0, 2 * CV_PI);
    // An integer uniform(0, 2) yields 0 or 1, so the darkest point is one of the print's four
    // corners.
    const cv::Point2d dark(rng.uniform(0, 2) * lit.cols, rng.uniform(0, 2) * lit.rows);
    const double darkDepth = rng.uniform(0.0, 0.45), reach = std::hypot(lit.cols, lit.rows);
    const cv::Vec3f tint(float(rng.uniform(0.8, 1.2)), float(rng.uniform(0.8, 1.2)), float(rng.uniform(0.8, 1.2)));
    for (int y = 0; y < lit.rows; ++y) {
        auto* row = lit.ptr<cv::Vec3f>(y);
        for (int x = 0; x < lit.cols; ++x) {
            const double u = double(x) / lit.cols - 0.5, v = double(y) / lit.rows - 0.5;
            const double gradient = 1 + slope * (u * std::cos(angle) + v * std::sin(angle));
            // The shadow is deepest at that corner and fades to nothing one diagonal away: with
            // darkDepth 0.4, the light is 0.6 at the corner and 0.8 half a diagonal off.
            const double falloff = 1 - darkDepth * std::max(0.0, 1 - std::hypot(x - dark.x, y - dark.y) / reach);
            const float light = float(gradient * falloff);
            for (int c = 0; c < 3; ++c)
                row[x][c] *= light * tint[c];
        }
    }
    cv::Mat out;
    lit.convertTo(out, CV_8UC3, 255);
    return out;
}

void exposeFrame(cv::Mat& frame, double exposure, double gamma) {
    cv::Mat table(1, 256, CV_8U);
    // Gamma bends the level first, then exposure scales it, and the cast clips: at gamma 1 and
    // exposure 1.4, level 100 becomes 140 and level 200 becomes 255.
    for (int i = 0; i < 256; ++i)
        table.at<uchar>(i) = cv::saturate_cast<uchar>(255 * std::pow(i / 255.0, gamma) * exposure);
    cv::LUT(frame, table, frame);
}

// Adds Gaussian noise whose spread grows with brightness, as photon noise does. The noise has a
// generator of its own, so its size in pixels takes no draws from the caller's.
void addSignalNoise(cv::Mat& frame, double readVariance, double shotGain, uint64_t seed) {
    cv::Mat level, noise(frame.size(), CV_32FC(frame.channels()));
    frame.convertTo(level, CV_32F);
    cv::RNG(seed).fill(noise, cv::RNG::NORMAL, 0, 1);
    cv::Mat sigma;
    cv::sqrt(level * shotGain + readVariance, sigma);
    level += noise.mul(sigma);
    level.convertTo(frame, frame.type());
}

void jpegRoundTrip(cv::Mat& frame, int quality) {
    std::vector<uchar> bytes;
    cv::imencode(".jpg", frame, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
    // The decoder is told the channel count, so a grey frame stays grey; the frame gets a new
    // buffer.
    frame = cv::imdecode(bytes, frame.channels() == 1 ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR);
}

namespace {

// The print's whole outline counts, even outside the frame, so a close print can exceed 1.
double areaShare(const std::vector<cv::Point2f>& corners, cv::Size frame) {
    return cv::contourArea(corners) / (double(frame.width) * frame.height);
}

// The part of the print's own area that lies in the frame: an outline of 40000 square pixels with
// 10000 outside gives 0.75. An outline without area gives 0 instead of a division by zero.
double visibleShare(const std::vector<cv::Point2f>& corners, cv::Size frame) {
    const std::vector<cv::Point2f> box = {
        {0, 0}, {float(frame.width), 0}, {float(frame.width), float(frame.height)}, {0, float(frame.height)}};
    std::vector<cv::Point2f> inside;
    const double whole = cv::contourArea(corners);
    return whole > 0 ? cv::intersectConvexConvex(corners, box, inside) / whole : 0;
}

// Whether every corner of the print (`widthMetres` wide) lies in front of the camera, so its
// projection is a true picture of it.
bool inFront(const ViewTruth& truth, cv::Size printSize, double widthMetres) {
    // Half sizes in metres, the height following the picture's proportions: a 400 x 300 print 0.2
    // m wide gives 0.1 and 0.075.
    const double w = widthMetres / 2, h = w * printSize.height / printSize.width;
    for (const cv::Vec3d& corner : {cv::Vec3d(-w, h, 0), cv::Vec3d(w, h, 0), cv::Vec3d(w, -h, 0), cv::Vec3d(-w, -h, 0)})
        if ((truth.rotation * corner + truth.translation)[2] < 0.02) return false;
    return true;
}

// Asks for two pixels of margin on each side of the region.
bool within(const std::vector<cv::Point2f>& corners, const cv::Rect2f& region) {
    return std::all_of(corners.begin(), corners.end(), [&](const cv::Point2f& c) {
        return c.x >= region.x + 2 && c.y >= region.y + 2 && c.x <= region.br().x - 2 && c.y <= region.br().y - 2;
    });
}

enum class Fit { Whole, Partly };

// One physical width for poses, the in-front test and surfaces; these must agree, or the recorded
// truth would not match the drawn print.
constexpr double kWidthMetres = 0.2;

// The truth holds the homography that draws a flat print; the placed part is the record handed to
// the caller.
struct Placement {
    ViewTruth truth;
    PlacedPrint placed;
};

// The print seen at `view`, with its truth.
Placement placementOf(const CameraIntrinsics& camera, cv::Size printSize, const PrintView& view) {
    const cv::Size frame(camera.width, camera.height);
    Placement p;
    p.truth = viewOf(camera, printSize, kWidthMetres, view);
    // The target stays -1 until makeHardFrame fills it in, and the empty last member leaves the
    // surface flat.
    p.placed = {-1,
                p.truth.corners,
                view.tiltDeg,
                view.rollDeg,
                areaShare(p.truth.corners, frame),
                visibleShare(p.truth.corners, frame),
                {camera, p.truth.rotation, p.truth.translation, printSize, kWidthMetres, {}}};
    return p;
}

// The print seen at `view`, its distance refined so that the whole print covers `wanted` of the
// frame; nothing when no distance does that with the print wholly in front of the camera.
std::optional<Placement> sizedView(const CameraIntrinsics& camera, cv::Size printSize, PrintView view,
                                   double wanted) {
    const cv::Size frame(camera.width, camera.height);
    // The shift is a share of the frame, so the print's centre stays put while the distance changes.
    view.fill = std::sqrt(wanted * frame.width * frame.height * printSize.width / printSize.height) / frame.width;
    for (int refine = 0; refine < 4; ++refine) {
        const auto truth = viewOf(camera, printSize, kWidthMetres, view);
        const double got = areaShare(truth.corners, frame);
        if (got <= 0 || !inFront(truth, printSize, kWidthMetres)) return std::nullopt;
        // Area grows about with the square of the fill, so the root of the ratio corrects it: 0.05
        // found where 0.2 is wanted doubles the fill. Tilt makes this inexact, hence several
        // rounds; the cap stops a runaway.
        view.fill = std::min(4.0, view.fill * std::sqrt(wanted / got));
    }
    Placement p = placementOf(camera, printSize, view);
    // The last correction is checked again, within a tenth of the wanted share: 0.2 accepts 0.18
    // to 0.22.
    if (!inFront(p.truth, printSize, kWidthMetres) || std::abs(p.placed.areaShare - wanted) > 0.1 * wanted)
        return std::nullopt;
    return p;
}

// Needs at least one point, since front() of an empty vector is undefined.
cv::Rect2f boundsOf(const std::vector<cv::Point2f>& points) {
    cv::Point2f low = points.front(), high = points.front();
    for (const auto& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    return {low, high};
}

// Offset from the camera's principal point as a share of the frame: with cx 320 and width 640, a
// centre at x = 480 gives 0.25.
cv::Point2d shiftOf(const CameraIntrinsics& camera, cv::Point2d centre) {
    return {(centre.x - camera.cx) / camera.width, (centre.y - camera.cy) / camera.height};
}

// A pose of the print whose whole area covers a share of the frame in [minArea, maxArea] and that
// lies wholly inside `region` (Fit::Whole) or partly outside the frame (Fit::Partly). Draws poses
// until one fits; a plain one facing the camera when none does.
Placement placePrint(const CameraIntrinsics& camera, cv::Size printSize, const cv::Rect2f& region,
                     double minArea, double maxArea, double maxTilt, Fit fit, cv::RNG& rng) {
    const cv::Point2d middle(region.x + region.width / 2, region.y + region.height / 2);
    for (int attempt = 0; attempt < 80; ++attempt) {
        PrintView view;
        view.tiltDeg = rng.uniform(0.0, maxTilt);
        view.rollDeg = rng.uniform(-180.0, 180.0);
        view.panDeg = rng.uniform(-15.0, 15.0);
        const double wanted = rng.uniform(minArea, maxArea);
        if (fit == Fit::Partly) {
            view.shift = shiftOf(camera, {rng.uniform(0.0, double(camera.width)), rng.uniform(0.0, double(camera.height))});
            const auto p = sizedView(camera, printSize, view, wanted);
            // Enough must show for the print to be found, yet a real part must be cut off.
            if (p && p->placed.visibleShare > 0.4 && p->placed.visibleShare < 0.9) return *p;
            continue;
        }
        // Sized at the region's middle, then moved to a random place where it fits.
        view.shift = shiftOf(camera, middle);
        const auto first = sizedView(camera, printSize, view, wanted);
        if (!first) continue;
        const cv::Rect2f box = boundsOf(first->placed.corners);
        // The 8 leaves 4 pixels on each side, twice what within() asks, because perspective shifts
        // the outline a little after the move.
        const double slackX = region.width - box.width - 8, slackY = region.height - box.height - 8;
        if (slackX < 0 || slackY < 0) continue;
        const cv::Point2d move(region.x + 4 + rng.uniform(0.0, slackX + 1e-9) - box.x,
                               region.y + 4 + rng.uniform(0.0, slackY + 1e-9) - box.y);
        view.shift = shiftOf(camera, middle + move);
        // Moving the print off the middle changes its perspective, so the size is refined and the
        // fit tested again at the new place.
        const auto p = sizedView(camera, printSize, view, wanted);
        if (p && within(p->placed.corners, region)) return *p;
    }
    PrintView plain;
    plain.rollDeg = rng.uniform(-180.0, 180.0);
    plain.shift = shiftOf(camera, middle);
    plain.fill = 0.3;
    // This last resort is not tested against the region or the wanted fit. If even the smallest
    // area can't be reached, the plain view is used with its fill of 0.3.
    if (const auto p = sizedView(camera, printSize, plain, minArea)) return *p;
    return placementOf(camera, printSize, plain);
}

// One draw is compared with running sums of the shares: with 0.2 partial and 0.1 two, a draw of
// 0.25 picks two prints. A kind the given prints can't supply becomes Single, so slotsFor may rely
// on the prints it needs being there.
FrameKind pickKind(const HardViewSettings& s, size_t targets, bool haveDistractors, cv::RNG& rng) {
    const double u = rng.uniform(0.0, 1.0);
    double edge = s.partialShare;
    if (u < edge) return FrameKind::Partial;
    if (u < (edge += s.twoShare)) return targets >= 2 ? FrameKind::Two : FrameKind::Single;
    if (u < (edge += s.distractedShare)) return haveDistractors ? FrameKind::Distracted : FrameKind::Single;
    if (u < (edge += s.noTargetShare)) return haveDistractors ? FrameKind::NoTarget : FrameKind::Single;
    return FrameKind::Single;
}

// What goes where: (print, is it a target) per region of the frame.
struct Slot {
    // Points into the caller's vectors, which must outlive the slot.
    const cv::Mat* print;
    // Index among the targets, or -1 for a distractor.
    int target;
};

std::vector<Slot> slotsFor(FrameKind kind, const std::vector<cv::Mat>& targets,
                           const std::vector<cv::Mat>& distractors, cv::RNG& rng) {
    const int a = rng.uniform(0, int(targets.size()));
    const int d = distractors.empty() ? 0 : rng.uniform(0, int(distractors.size()));
    switch (kind) {
    case FrameKind::Two: {
        // Steps 1 to n-1 places on from the first target, so the second always differs: with three
        // targets, a = 2 and a draw of 1, b = 4 % 3 = 1. Needs two targets or more.
        const int b = (a + 1 + rng.uniform(0, int(targets.size()) - 1)) % int(targets.size());
        return {{&targets[size_t(a)], a}, {&targets[size_t(b)], b}};
    }
    case FrameKind::Distracted: return {{&targets[size_t(a)], a}, {&distractors[size_t(d)], -1}};
    case FrameKind::NoTarget: return {{&distractors[size_t(d)], -1}};
    default: return {{&targets[size_t(a)], a}};
    }
}

// The seed's bits spread over the whole word: OpenCV's generator started from neighbouring small
// seeds gives nearly the same first numbers.
uint64_t mixed(uint64_t seed) {
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    // Each shift folds high bits onto low ones and each multiplication carries them up again;
    // unsigned overflow is wanted here.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The print on a shape of fabric drawn from the settings; its corners and shares follow the shape.
// A shape that would reach behind the camera leaves the print flat.
void layOnFabric(PlacedPrint& placed, const FabricSettings& fabric, cv::RNG& rng) {
    placed.surface.shape = drawFabricShape(placed.surface.widthMetres, fabric, rng);
    // Tested before the corners are touched, so a rejected shape leaves the flat print's corners
    // and shares valid.
    if (!placed.surface.inFront()) {
        placed.surface.shape = {};
        return;
    }
    const cv::Size frame(placed.surface.camera.width, placed.surface.camera.height);
    placed.corners = placed.surface.corners();
    placed.areaShare = areaShare(placed.corners, frame);
    placed.visibleShare = visibleShare(placed.corners, frame);
}

// Applies the steps in the order a camera does: optics and motion, exposure, sensor noise,
// compression. Noise added before the blur would be smoothed away.
void troubleTheCamera(HardFrame& out, const HardViewSettings& s, const std::vector<cv::Point2f>& anyCorners,
                      cv::RNG& rng, uint64_t seed) {
    const double blurKind = rng.uniform(0.0, 1.0);
    // Half of the frames get a Gaussian blur, three in ten a motion blur, and the rest stay sharp.
    if (blurKind < 0.5) {
        out.blurPx = rng.uniform(0.5, 2.0);
        cv::GaussianBlur(out.bgr, out.bgr, cv::Size(0, 0), out.blurPx);
    } else if (blurKind < 0.8) {
        CameraTroubles motion;
        // blurPx holds the Gaussian's sigma or the motion's length; motionBlur tells which.
        motion.motionBlurPx = out.blurPx = rng.uniform(2.0, 6.0);
        motion.motionAngleDeg = rng.uniform(0.0, 180.0);
        applyTroubles(out.bgr, anyCorners, motion);
        out.motionBlur = true;
    }
    out.exposure = rng.uniform(0.6, 1.4);
    out.gamma = rng.uniform(0.6, 1.6);
    exposeFrame(out.bgr, out.exposure, out.gamma);
    addSignalNoise(out.bgr, rng.uniform(1.0, 9.0), rng.uniform(0.05, 0.4), seed * 7919 + 1);
    // The upper bound of an integer draw is excluded, so the + 1 lets the maximum quality occur.
    out.jpegQuality = rng.uniform(s.jpegQualityMin, s.jpegQualityMax + 1);
    jpegRoundTrip(out.bgr, out.jpegQuality);
}

} // namespace

// The same seed, prints, photographs and settings are meant to give the same frame. Without
// targets or with an empty frame size, the result has no picture and no prints, which callers must
// check for.
HardFrame makeHardFrame(const std::vector<cv::Mat>& targets, const std::vector<cv::Mat>& distractors,
                        const std::vector<cv::Mat>& photographs, const HardViewSettings& settings,
                        uint64_t seed) {
    // Fabric draws have their own generator, so turning fabric on or off leaves the kind, poses,
    // lighting and camera troubles of a seed unchanged.
    cv::RNG rng(seed * 2654435761u + 17), fabricRng(mixed(seed));
    HardFrame out;
    if (targets.empty() || settings.frameSize.area() <= 0) return out;
    const auto camera = CameraIntrinsics::fromFieldOfView(settings.frameSize.width, settings.frameSize.height,
                                                          settings.fovDeg);
    out.kind = pickKind(settings, targets.size(), !distractors.empty(), rng);
    out.bgr = makeBackground(settings.frameSize, rng.uniform(0, 1000), photographs);

    const auto slots = slotsFor(out.kind, targets, distractors, rng);
    const cv::Size2f size(settings.frameSize);
    const bool sideBySide = slots.size() == 2;
    const bool leftFirst = rng.uniform(0, 2) == 0;
    // Two prints each keep to one half of the frame, so they never overlap.
    const double maxArea = sideBySide ? std::min(settings.maxAreaShare, 0.3) : settings.maxAreaShare;
    for (size_t i = 0; i < slots.size(); ++i) {
        cv::Rect2f region(0, 0, size.width, size.height);
        // The first print goes left when leftFirst is set and right otherwise; the second takes
        // the other half.
        if (sideBySide) region = cv::Rect2f((i == 0) == leftFirst ? 0 : size.width / 2, 0, size.width / 2, size.height);
        const Fit fit = out.kind == FrameKind::Partial ? Fit::Partly : Fit::Whole;
        auto p = placePrint(camera, slots[i].print->size(), region, settings.minAreaShare, maxArea,
                            settings.maxTiltDeg, fit, rng);
        // Light is laid on the print before projection, so it follows the print's surface and
        // differs between two prints in one frame.
        const cv::Mat lit = lightUnevenly(*slots[i].print, rng);
        if (settings.fabric.share > 0 && fabricRng.uniform(0.0, 1.0) < settings.fabric.share)
            layOnFabric(p.placed, settings.fabric, fabricRng);
        // Asked of the shape itself, because layOnFabric may have put it back to flat.
        if (p.placed.surface.shape.flat())
            drawPrint(out.bgr, lit, p.truth.homography);
        else
            drawOnSurface(out.bgr, lit, p.placed.surface);
        p.placed.target = slots[i].target;
        // Moves the record away, so the drawing above must come first.
        out.prints.push_back(std::move(p.placed));
    }
    // Runs once over the finished picture, so prints and background share the same blur and noise.
    // front() is valid because slotsFor returns at least one slot.
    troubleTheCamera(out, settings, out.prints.front().corners, rng, seed);
    return out;
}

} // namespace engine::tracking::synthetic
