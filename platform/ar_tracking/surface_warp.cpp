/*
 * Maps print points into the frame as a homography plus an offset blended from the four mesh
 * vertices around the point. reset() creates the offsets and thereby makes the warp valid; carry()
 * re-expresses them against a new homography, and fit() solves for them anew while the homography
 * stays fixed. The offsets therefore mean something only together with the homography stored
 * beside them, and the two must change together. The carried-frame counter goes up with each carry
 * of a valid warp and returns to zero on a reset or a completed fit.
 */
#include "platform/ar_tracking/surface_warp.h"

#include <algorithm>
#include <cmath>

namespace engine::tracking {

namespace {

cv::Point2d mapped(const cv::Matx33d& h, cv::Point2d p) {
    const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1);
    return {q[0] / q[2], q[1] / q[2]};
}

// Adds weight * (sum of coefficient_i * x_index_i)^2 to the normal equations.
void addSquare(cv::Mat& normal, const int* index, const double* coefficient, int count, double weight) {
    // Only the matrix is filled, which stands for a target of 0; a term with another target adds
    // its own right-hand side. For coefficients 1, -2, 1 the middle vertex gets 4 * weight on the
    // diagonal and -2 * weight against each neighbour.
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
            normal.at<double>(index[a], index[b]) += weight * coefficient[a] * coefficient[b];
}

} // namespace

SurfaceWarp::SurfaceWarp(cv::Size referenceSize, const SurfaceWarpSettings& settings)
    : size_(referenceSize), settings_(settings) {
    // Vertex spacing divides by cols - 1 and rows - 1, and a cell needs a vertex on both sides, so
    // two each way is the least that works.
    settings_.cols = std::max(2, settings_.cols);
    settings_.rows = std::max(2, settings_.rows);
}

void SurfaceWarp::reset(const cv::Matx33d& homography) {
    homography_ = homography;
    offsets_.assign(size_t(settings_.cols * settings_.rows), cv::Point2d(0, 0));
    carried_ = 0;
}

double SurfaceWarp::largestOffset() const {
    double largest = 0;
    for (const auto& o : offsets_)
        largest = std::max(largest, cv::norm(o));
    return largest;
}

void SurfaceWarp::carry(const cv::Matx33d& homography) {
    if (!valid()) return reset(homography);
    // Takes old frame pixels to new ones: back to the reference through the old homography, then
    // out through the new one.
    const cv::Matx33d motion = homography * homography_.inv();
    for (int i = 0; i < int(offsets_.size()); ++i) {
        // The vertex's bent position is moved, and its offset is then taken again from the new
        // homography. If the new homography is the old one followed by a doubling in size, an
        // offset of (3, 0) becomes (6, 0); after a pure shift it stays (3, 0).
        const cv::Point2d at = vertexAt(i), was = mapped(homography_, at) + offsets_[size_t(i)];
        offsets_[size_t(i)] = mapped(motion, was) - mapped(homography, at);
    }
    homography_ = homography;
    ++carried_;
}

cv::Point2f SurfaceWarp::vertexAt(int index) const {
    // Vertices are numbered row by row, the outer ones on the print's borders. With 10 columns,
    // index 23 is column 3 of row 2; on a print 900 px wide that is x = 300.
    const int c = index % settings_.cols, r = index / settings_.cols;
    return {float(size_.width) * c / float(settings_.cols - 1),
            float(size_.height) * r / float(settings_.rows - 1)};
}

SurfaceWarp::Cell SurfaceWarp::cellOf(cv::Point2f p) const {
    // Points outside the print are clamped to its border, so they take the offset of the nearest
    // edge instead of an extrapolated one.
    const double gx = std::clamp(double(p.x) / size_.width, 0.0, 1.0) * (settings_.cols - 1);
    const double gy = std::clamp(double(p.y) / size_.height, 0.0, 1.0) * (settings_.rows - 1);
    // The far border belongs to the last cell. With 10 columns on 900 px, x = 250 gives gx = 2.5,
    // so column 2 and fx = 0.5; x = 900 gives gx = 9, held to column 8 with fx = 1. Without the
    // limit, the right-hand neighbour would be a vertex of the next row or past the end.
    const int c = std::min(int(gx), settings_.cols - 2), r = std::min(int(gy), settings_.rows - 2);
    const double fx = gx - c, fy = gy - r;
    const int i = r * settings_.cols + c;
    return {{i, i + 1, i + settings_.cols, i + settings_.cols + 1},
            {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy}};
}

cv::Point2f SurfaceWarp::offsetAt(cv::Point2f p) const {
    cv::Point2d offset(0, 0);
    if (valid()) {
        const Cell cell = cellOf(p);
        for (int k = 0; k < 4; ++k)
            offset += cell.weight[k] * offsets_[size_t(cell.index[k])];
    }
    return offset;
}

cv::Point2f SurfaceWarp::toFrame(cv::Point2f p) const {
    return cv::Point2d(offsetAt(p)) + mapped(homography_, p);
}

std::vector<cv::Point2f> SurfaceWarp::toFrame(const std::vector<cv::Point2f>& points) const {
    std::vector<cv::Point2f> out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.push_back(toFrame(p));
    return out;
}

// Row by row: the offsets of the row's two vertex rows blended once, the homography's terms
// stepped along the row.
void SurfaceWarp::frameMaps(cv::Size size, float scale, cv::Mat& mapX, cv::Mat& mapY) const {
    mapX.create(size, CV_32F);
    mapY.create(size, CV_32F);
    const int cols = settings_.cols;
    std::vector<cv::Point2d> rowOffsets(size_t(cols), cv::Point2d(0, 0));
    const auto& h = homography_;
    for (int y = 0; y < size.height; ++y) {
        const double ry = (y + 0.5) * scale - 0.5;
        if (valid()) {
            const Cell left = cellOf({0, float(ry)});
            // At x = 0 the right-hand weights are 0, so weights 0 and 2 are 1 - fy and fy, and
            // index 0 is the first vertex of the upper row.
            const double fy = left.weight[2] / (left.weight[0] + left.weight[2]);
            const int top = left.index[0];
            for (int c = 0; c < cols; ++c)
                rowOffsets[size_t(c)] =
                    (1 - fy) * offsets_[size_t(top + c)] + fy * offsets_[size_t(top + cols + c)];
        }
        auto* xs = mapX.ptr<float>(y);
        auto* ys = mapY.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            const double rx = (x + 0.5) * scale - 0.5;
            const double w = h(2, 0) * rx + h(2, 1) * ry + h(2, 2);
            cv::Point2d at((h(0, 0) * rx + h(0, 1) * ry + h(0, 2)) / w,
                           (h(1, 0) * rx + h(1, 1) * ry + h(1, 2)) / w);
            // The same column choice as in cellOf(); the two must stay in step, or the maps and
            // toFrame() would disagree about the same point.
            const double gx = std::clamp(rx / size_.width, 0.0, 1.0) * (cols - 1);
            const int c = std::min(int(gx), cols - 2);
            const double fx = gx - c;
            at += (1 - fx) * rowOffsets[size_t(c)] + fx * rowOffsets[size_t(c + 1)];
            xs[x] = float(at.x);
            ys[x] = float(at.y);
        }
    }
}

std::vector<cv::Point2f> SurfaceWarp::vertices() const {
    std::vector<cv::Point2f> out;
    for (int i = 0; i < settings_.cols * settings_.rows; ++i)
        out.push_back(toFrame(vertexAt(i)));
    return out;
}

// Least squares over the offsets: each used match wants its bilinear blend of offsets to close the
// gap the homography leaves; the bending term wants every second difference along rows, along
// columns and across cells to be 0; the inertia term wants each offset to stay where it was.
void SurfaceWarp::solve(const std::vector<cv::Point2f>& reference, const std::vector<cv::Point2f>& frame,
                        const std::vector<bool>& used, const std::vector<cv::Point2d>& before,
                        double stiffer) {
    const int n = settings_.cols * settings_.rows;
    // x and y share one matrix because their weights are the same; they differ only in the two
    // right-hand columns.
    cv::Mat normal = cv::Mat::zeros(n, n, CV_64F), rhs = cv::Mat::zeros(n, 2, CV_64F);
    int count = 0;
    for (size_t m = 0; m < reference.size(); ++m) {
        if (!used[m]) continue;
        ++count;
        const Cell cell = cellOf(reference[m]);
        addSquare(normal, cell.index, cell.weight, 4, 1);
        const cv::Point2d gap = cv::Point2d(frame[m]) - mapped(homography_, reference[m]);
        for (int k = 0; k < 4; ++k) {
            rhs.at<double>(cell.index[k], 0) += cell.weight[k] * gap.x;
            rhs.at<double>(cell.index[k], 1) += cell.weight[k] * gap.y;
        }
    }
    // The match term grows with the number of matches, so the other two grow with it to keep the
    // balance. With 100 vertices, 200 matches give a factor of 2; 50 matches give 1, the floor, so
    // a few matches cannot loosen the sheet.
    const double perVertex = double(std::max(count, n)) / n;
    const double bend = stiffer * settings_.stiffness * perVertex, hold = settings_.inertia * perVertex;
    const int cols = settings_.cols, rows = settings_.rows;
    // Offsets that are constant or change linearly over the mesh make both patterns 0, so the
    // bending term leaves them free and only inertia holds them back.
    const double line[3] = {1, -2, 1}, twist[4] = {1, -1, -1, 1};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int i = r * cols + c;
            if (c + 2 < cols) {
                const int along[3] = {i, i + 1, i + 2};
                addSquare(normal, along, line, 3, bend);
            }
            if (r + 2 < rows) {
                const int down[3] = {i, i + cols, i + 2 * cols};
                addSquare(normal, down, line, 3, bend);
            }
            if (c + 1 < cols && r + 1 < rows) {
                const int square[4] = {i, i + 1, i + cols, i + cols + 1};
                addSquare(normal, square, twist, 4, bend);
            }
            // With a positive inertia this gives each vertex an entry of its own, so the system
            // stays solvable even where no match touches a vertex.
            normal.at<double>(i, i) += hold;
            rhs.at<double>(i, 0) += hold * before[size_t(i)].x;
            rhs.at<double>(i, 1) += hold * before[size_t(i)].y;
        }
    cv::Mat solution;
    // If the factorisation fails, the offsets stay as they were on entry.
    if (!cv::solve(normal, rhs, solution, cv::DECOMP_CHOLESKY)) return;
    for (int i = 0; i < n; ++i)
        offsets_[size_t(i)] = {solution.at<double>(i, 0), solution.at<double>(i, 1)};
}

int SurfaceWarp::fit(const std::vector<cv::Point2f>& reference, const std::vector<cv::Point2f>& frame,
                     double stiffer) {
    if (!valid() || reference.size() != frame.size() || reference.size() < 3) return 0;
    // Serves both as the inertia term's anchor and as the state to return to. Each refit is pulled
    // towards this same mesh, so repeated rounds do not drift away from it.
    const std::vector<cv::Point2d> before = offsets_;
    std::vector<bool> used(reference.size(), true);
    solve(reference, frame, used, before, stiffer);
    // Refits without the matches the last fit could not explain, until the set stays the same.
    int kept = int(reference.size());
    for (int round = 0; round < 3; ++round) {
        std::vector<double> residual(reference.size());
        // Dropped matches are measured again as well, so one that a better fit explains can come
        // back.
        for (size_t m = 0; m < reference.size(); ++m)
            residual[m] = cv::norm(toFrame(reference[m]) - frame[m]);
        std::vector<double> sorted = residual;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        // The limit follows the median residual but does not fall below outlierPx. With the
        // default 2.5, a median of 0.5 px gives 2.5 and a median of 2 px gives 6, so a rough fit
        // does not throw out most of its matches.
        const double limit = std::max(settings_.outlierPx, 3 * sorted[sorted.size() / 2]);
        std::vector<bool> next(reference.size());
        kept = 0;
        for (size_t m = 0; m < reference.size(); ++m)
            kept += next[m] = residual[m] <= limit;
        // This return leaves the carried-frame counter alone, so the warp does not count as
        // freshly measured.
        if (kept < 3) {
            offsets_ = before;
            return 0;
        }
        if (next == used) break;
        used = std::move(next);
        // solve() writes the offsets only on success; restoring them first means a failed refit
        // does not leave the previous round's fit, outliers included, in place.
        offsets_ = before;
        solve(reference, frame, used, before, stiffer);
    }
    carried_ = 0;
    return kept;
}

} // namespace engine::tracking
