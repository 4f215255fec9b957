/*
 * Renders flat prints by casting a ray through each pixel of the lens's picture and finding where
 * it meets each print's plane. The hit is turned into the print's own axes and looked up in its
 * picture. Prints are sorted by the depth of their centres and painted over the wall in that
 * order, so a later hit overwrites an earlier one.
 */
#include "platform/image_targets/print_view.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Nearest pixel of a picture at (s, t) in 0..1 across, 0..1 up; false outside it.
bool sample(const Texture2D& t, float s, float u, std::uint8_t rgb[3]) {
    // A miss leaves rgb untouched, so whatever the wall or a farther print painted there stays.
    if (s < 0 || s >= 1 || u < 0 || u >= 1) return false;
    // The min guards against rounding: for s just below 1 the product can come out as the full
    // width.
    const int x = std::min(t.width() - 1, int(s * float(t.width())));
    const int y = std::min(t.height() - 1, int(u * float(t.height())));
    const std::uint8_t* p = t.at(x, y);
    rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
    return true;
}

} // namespace

void paintPrintsInView(Texture2D& into, const CameraLens& lens, std::vector<PrintInView> prints,
                       const Texture2D* wall) {
    const int w = std::max(1, int(lens.imageSize.x)), h = std::max(1, int(lens.imageSize.y));
    if (into.width() != w || into.height() != h || into.format() != PixelFormat::RGB24)
        into.reinitialize(w, h, PixelFormat::RGB24);
    std::erase_if(prints, [](const PrintInView& p) { return !p.picture || p.size.x <= 0 || p.size.y <= 0; });
    // Painted far to near, so nearer prints end up in front.
    std::sort(prints.begin(), prints.end(),
              [](const PrintInView& a, const PrintInView& b) { return a.pose.position.z > b.pose.position.z; });
    struct Plane {
        glm::vec3 normal;
        glm::quat toPrint;
    };
    // Built after the removal and the sort, because planes[i] has to belong to prints[i].
    std::vector<Plane> planes;
    for (const PrintInView& p : prints)
        planes.push_back({p.pose.rotation * glm::vec3(0, 1, 0), glm::inverse(p.pose.rotation)});
    for (int row = 0; row < h; ++row) {
        const float v = float(h - 1 - row) + 0.5f; // texture rows run bottom-up, picture rows top-down
        for (int x = 0; x < w; ++x) {
            std::uint8_t* out = into.at(x, row);
            if (!wall || !sample(*wall, (float(x) + 0.5f) / float(w), (float(row) + 0.5f) / float(h), out))
                out[0] = out[1] = out[2] = 96;
            // The ray through this pixel, and where it meets each print's plane.
            const glm::vec3 ray{(float(x) + 0.5f - lens.principal.x) / lens.focal.x,
                                -(v - lens.principal.y) / lens.focal.y, 1.0f};
            for (std::size_t i = 0; i < prints.size(); ++i) {
                const PrintInView& p = prints[i];
                const float facing = glm::dot(ray, planes[i].normal);
                // Skips rays that run along the plane. The sign isn't tested, so a print seen from
                // behind is painted too.
                if (std::abs(facing) < 1e-6f) continue;
                const float along = glm::dot(p.pose.position, planes[i].normal) / facing;
                // The ray has z = 1, so along is the depth of the hit; zero or less is not in
                // front of the camera.
                if (along <= 0) continue;
                const glm::vec3 local = planes[i].toPrint * (ray * along - p.pose.position);
                // Local coordinates start at the print's centre, hence the 0.5: on a print 0.2 m
                // wide, local.x = 0.05 gives 0.75 across. Hits beyond the edges fall outside 0..1
                // and paint nothing.
                sample(*p.picture, local.x / p.size.x + 0.5f, local.z / p.size.y + 0.5f, out);
            }
        }
    }
    into.apply();
}

} // namespace engine
