/*
 * Generates print pictures, and sets of test frames with the true position of each print written
 * beside them. A test set first loads its prints and backgrounds and opens truth.csv, then runs
 * one of two frame writers, plain or hard, which share that material and the progress bar. Each
 * writer saves a frame before adding its rows to the truth, so a frame that can't be written gets
 * no row. Random choices derive from the seed in the options. Helpers print their own error and
 * return false, which the commands turn into exit code 1; unusable option values give 2.
 */
#include "tools/dataset/test_set.h"

#include "platform/ar_tracking/hard_views.h"
#include "platform/ar_tracking/synthetic_views.h"
#include "tools/dataset/progress_bar.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace vestro_dataset {

namespace synthetic = engine::tracking::synthetic;

namespace {
// OpenCV throws for a name it has no writer for (p.txt); that is a refusal, not a crash.
bool writePicture(const std::filesystem::path& path, const cv::Mat& picture) {
    try {
        return cv::imwrite(path.string(), picture);
    } catch (const cv::Exception&) {
        return false;
    }
}
} // namespace

int makePrintPicture(const PrintOptions& options) {
    // The command line sets no bounds on the size, so this is where zero and negative values are
    // stopped too. A picture of 16x16 px is still accepted.
    if (options.width < 16 || options.height < 16) {
        std::fprintf(stderr, "error: a print of %dx%d px is too small\n", options.width, options.height);
        return 2;
    }
    const cv::Mat print = synthetic::makePrint(options.seed, {options.width, options.height});
    if (!writePicture(options.output, print)) {
        std::fprintf(stderr, "error: %s: cannot be written (a .jpg or .png file in an existing folder)\n",
                     options.output.string().c_str());
        return 1;
    }
    std::printf("wrote %s\n", options.output.string().c_str());
    return 0;
}

namespace {

// The prints and backgrounds named by the options, and the output folder with its truth.csv open.
struct TestMaterial {
    std::vector<cv::Mat> prints;
    std::vector<cv::Mat> backgrounds;
    std::ofstream truth;
};

// Loads the inputs before touching the output folder, so an unreadable picture leaves no folder or
// truth.csv behind.
bool prepare(const TestSetOptions& options, TestMaterial& m) {
    for (const auto& p : options.prints) {
        m.prints.push_back(cv::imread(p.string(), cv::IMREAD_COLOR));
        // imread signals an unreadable file with an empty picture. Stopping here also keeps
        // m.prints in step with options.prints, whose indices the writers use to look up file
        // names.
        if (m.prints.back().empty()) {
            std::fprintf(stderr, "error: %s: cannot be read as a picture\n", p.string().c_str());
            return false;
        }
    }
    if (!options.backgrounds.empty()) {
        m.backgrounds = synthetic::readPictures(options.backgrounds);
        // An empty list would make the frames use generated clutter, so a folder without usable
        // pictures is an error rather than a silent change of background.
        if (m.backgrounds.empty()) {
            std::fprintf(stderr, "error: %s: holds no readable pictures\n", options.backgrounds.string().c_str());
            return false;
        }
    }
    std::error_code ec;
    // This overload reports through ec instead of throwing, and a folder that already exists is
    // not an error. Opening truth.csv then empties one left by an earlier run.
    std::filesystem::create_directories(options.output, ec);
    m.truth.open(options.output / "truth.csv");
    if (ec || !m.truth) {
        std::fprintf(stderr, "error: %s: cannot be written\n", options.output.string().c_str());
        return false;
    }
    return true;
}

// Frame 7 becomes frame_00007.png. Five digits is a minimum, so from 100000 on the names grow
// longer and no longer sort by number; the buffer has room for any int.
std::string frameName(int f) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", f);
    return name;
}

bool writeFrame(const TestSetOptions& options, const std::string& name, const cv::Mat& frame) {
    if (writePicture(options.output / name, frame)) return true;
    // The leading newline leaves the progress bar's line, which is still open at this point.
    std::fprintf(stderr, "\nerror: %s: cannot be written\n", (options.output / name).string().c_str());
    return false;
}

void writeCorners(std::ostream& out, const std::vector<cv::Point2f>& corners) {
    for (const auto& c : corners)
        out << ',' << c.x << ',' << c.y;
}

// One print per frame under a random pose and the camera's troubles (none when calm).
bool writePlainFrames(const TestSetOptions& options, TestMaterial& m, ProgressBar& progress) {
    // The column order must match the order in which the loop below writes its values, ending with
    // the four corners as x,y pairs.
    m.truth << "frame,print,tilt_deg,roll_deg,fill,blur_px,noise,gain,occluded,tl_x,tl_y,tr_x,tr_y,br_x,br_y,"
               "bl_x,bl_y\n";
    const cv::Size size(640, 480);
    const auto camera = engine::tracking::CameraIntrinsics::fromFieldOfView(size.width, size.height, options.fovDeg);
    // One generator serves all frames in turn, so adding, removing or reordering a draw changes
    // what follows for the same seed. Calm runs skip the draws for the troubles, so they don't
    // show the same views as a normal run beyond the first frame.
    cv::RNG rng(options.seed);
    for (int f = 0; f < options.frames; ++f) {
        if (f % 10 == 0) progress.show(f, "frame " + std::to_string(f));
        // The upper bound is exclusive for integers, so the index stays within the prints.
        const size_t which = size_t(rng.uniform(0, int(m.prints.size())));
        const cv::Mat& print = m.prints[which];
        synthetic::PrintView view;
        view.tiltDeg = rng.uniform(0.0, options.maxTiltDeg);
        view.rollDeg = rng.uniform(-180.0, 180.0);
        view.panDeg = rng.uniform(-10.0, 10.0);
        // Facing the camera the print spans 10-100 % of the frame width.
        view.fill = rng.uniform(0.1, 1.0);
        // The shift range shrinks as the print grows: a fill of 0.4 leaves 0.3 on either side, so
        // x is drawn from -0.3 to 0.3 and y from -0.225 to 0.225. At a fill of 1 practically no
        // shift is left.
        const double room = std::max(0.0, (1 - view.fill) / 2);
        view.shift = {rng.uniform(-room, room + 1e-9), rng.uniform(-room, room + 1e-9) * 0.75};
        const auto geometry = synthetic::viewOf(camera, print.size(), 0.2, view);

        synthetic::CameraTroubles troubles;
        if (!options.calm) {
            // About three frames in ten are blurred, by 2 to 9 px; the others get 0. The length is
            // drawn only for blurred frames. Occlusion below works the same way, for about one
            // frame in four.
            troubles.motionBlurPx = rng.uniform(0.0, 1.0) < 0.3 ? rng.uniform(2.0, 9.0) : 0;
            troubles.motionAngleDeg = rng.uniform(0.0, 180.0);
            troubles.noiseSigma = rng.uniform(0.0, 6.0);
            troubles.gain = rng.uniform(0.5, 1.3);
            troubles.offset = rng.uniform(-20.0, 20.0);
            troubles.occludedShare = rng.uniform(0.0, 1.0) < 0.25 ? rng.uniform(0.1, 0.4) : 0;
            // Seed 1 gives frame 5 the value 100008, while seed 2 starts at 200006, so runs with
            // neighbouring seeds don't overlap below 100003 frames.
            troubles.seed = options.seed * 100003 + uint64_t(f);
        }
        // The order matters: the print covers the background, and the troubles then act on the
        // finished picture. The corners come from the geometry, so blur and noise don't affect the
        // truth.
        cv::Mat frame = synthetic::makeBackground(size, rng.uniform(0, 1000), m.backgrounds);
        synthetic::drawPrint(frame, print, geometry.homography);
        synthetic::applyTroubles(frame, geometry.corners, troubles);

        const std::string name = frameName(f);
        if (!writeFrame(options, name, frame)) return false;
        m.truth << name << ',' << options.prints[which].filename().string() << ',' << view.tiltDeg << ','
                << view.rollDeg << ',' << view.fill << ',' << troubles.motionBlurPx << ',' << troubles.noiseSigma
                << ',' << troubles.gain << ',' << troubles.occludedShare;
        writeCorners(m.truth, geometry.corners);
        m.truth << '\n';
    }
    return true;
}

// Gives the depth as a share of the print width, the unit of the --wrinkle-depth option: 0.003 on
// a width of 0.2 gives 0.015. A surface without wrinkles gives 0.
double deepestWrinkle(const synthetic::SurfaceTruth& surface) {
    double deepest = 0;
    for (const auto& w : surface.shape.wrinkles)
        deepest = std::max(deepest, w.depth / surface.widthMetres);
    return deepest;
}

// Writes one row per grid point, pairing its place on the print with where that point appears in
// the frame. The print number is its position within the frame, not an index into the prints given
// on the command line.
void writeSurface(std::ostream& out, const std::string& frame, int print, const synthetic::SurfaceTruth& surface) {
    for (const cv::Point2f& at : surface.gridPoints(9, 7)) {
        const cv::Point2f seen = surface.project(at);
        out << frame << ',' << print << ',' << at.x << ',' << at.y << ',' << seen.x << ',' << seen.y << '\n';
    }
}

// Frames like a phone's (see hard_views.h): one line of truth per print in the frame, distractors
// named "distractor".
bool writeHardFrames(const TestSetOptions& options, TestMaterial& m, ProgressBar& progress) {
    m.truth << "frame,kind,print,tilt_deg,roll_deg,area_share,visible_share,blur_px,motion_blur,gamma,exposure,"
               "jpeg_quality,tl_x,tl_y,tr_x,tr_y,br_x,br_y,bl_x,bl_y,radius_widths,wrinkle_depth\n";
    std::ofstream surface(options.output / "surface.csv");
    surface << "frame,print_in_frame,u,v,x,y\n";
    std::vector<cv::Mat> distractors;
    // The distractors are made once and offered to each frame. With seed 1 their own seeds run
    // 51000, 51001 and so on.
    for (int i = 0; i < options.distractors; ++i)
        distractors.push_back(synthetic::makePrint(options.seed * 1000 + 50000 + uint64_t(i)));
    synthetic::HardViewSettings settings;
    settings.fovDeg = options.fovDeg;
    settings.maxTiltDeg = options.maxTiltDeg;
    settings.fabric.share = options.fabricShare;
    settings.fabric.minRadiusWidths = options.minRadiusWidths;
    settings.fabric.maxRadiusWidths = options.maxRadiusWidths;
    settings.fabric.maxWrinkleDepth = options.wrinkleDepth;
    for (int f = 0; f < options.frames; ++f) {
        if (f % 10 == 0) progress.show(f, "frame " + std::to_string(f));
        // The frame's seed depends only on the run's seed and the frame number, unlike the running
        // generator of the plain frames.
        const auto frame =
            synthetic::makeHardFrame(m.prints, distractors, m.backgrounds, settings, options.seed * 100003 + uint64_t(f));
        const std::string name = frameName(f);
        if (!writeFrame(options, name, frame.bgr)) return false;
        for (const auto& p : frame.prints) {
            // Values of the frame, such as blur and JPEG quality, repeat in the row of each of its
            // prints. A negative target marks a distractor; any other is an index into the prints
            // of the options.
            m.truth << name << ',' << synthetic::frameKindName(frame.kind) << ','
                    << (p.target < 0 ? std::string("distractor") : options.prints[size_t(p.target)].filename().string())
                    << ',' << p.tiltDeg << ',' << p.rollDeg << ',' << p.areaShare << ',' << p.visibleShare << ','
                    << frame.blurPx << ',' << int(frame.motionBlur) << ',' << frame.gamma << ',' << frame.exposure
                    << ',' << frame.jpegQuality;
            writeCorners(m.truth, p.corners);
            const auto& shape = p.surface.shape;
            m.truth << ',' << shape.radiusMetres / p.surface.widthMetres << ',' << deepestWrinkle(p.surface) << '\n';
            // The position is computed from the element's address, so the loop variable must
            // remain a reference; a copy would not lie inside the vector.
            writeSurface(surface, name, int(&p - frame.prints.data()), p.surface);
        }
    }
    // A stream stays failed after an error, so this one test also catches a failed open and failed
    // writes from earlier frames.
    if (surface) return true;
    std::fprintf(stderr, "\nerror: %s: cannot be written\n", (options.output / "surface.csv").string().c_str());
    return false;
}

} // namespace

int makeTestSet(const TestSetOptions& options) {
    // Equal radii are allowed and fix the radius to one value. The check comes before any file is
    // read or written.
    if (options.minRadiusWidths > options.maxRadiusWidths) {
        std::fprintf(stderr, "error: the smallest radius (%g) is larger than the largest (%g)\n",
                     options.minRadiusWidths, options.maxRadiusWidths);
        return 2;
    }
    TestMaterial material;
    if (!prepare(options, material)) return 1;
    ProgressBar progress(stderr, options.frames);
    // Both writers have the same signature, so the flag just picks the function to call. The one
    // that fails has already printed the reason.
    if (!(options.hard ? writeHardFrames : writePlainFrames)(options, material, progress)) return 1;
    // The writers redraw the bar only every tenth frame, so the full bar has to be drawn here.
    progress.show(options.frames, "done");
    progress.finish();
    std::printf("wrote %d frames and truth.csv to %s\n", options.frames, options.output.string().c_str());
    return 0;
}

} // namespace vestro_dataset
