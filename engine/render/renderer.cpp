#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/render/driver_startup.h"
#include "engine/render/gl.h"
#include "engine/render/gl_mesh_cache.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_quad_batch.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/gl_texture_cache.h"
#include "engine/render/image_fill.h"
#include "engine/render/text_layout.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace engine {
namespace {

// Glyphs of 3D text are rasterised at this size and scaled into the world.
constexpr float kTextMeshRasterSize = 64.0f;

TexturePtr solidTexture(glm::u8vec4 c) {
    auto t = std::make_shared<Texture2D>(1, 1, PixelFormat::RGBA32);
    std::copy_n(&c.x, 4, t->pixels().data());
    return t;
}

// The default particle: a white dot whose alpha falls off towards the edge.
TexturePtr softDotTexture() {
    constexpr int n = 32;
    auto t = std::make_shared<Texture2D>(n, n, PixelFormat::RGBA32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) / float(n) * 2.0f - 1.0f);
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            std::uint8_t* p = t->at(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = std::uint8_t(std::lround(a * a * (3.0f - 2.0f * a) * 255.0f));
        }
    return t;
}

QuadVertex vertex(glm::vec3 p, glm::vec2 uv, glm::vec4 color) {
    return {p, uv, color};
}

// UV window of a texture of aspect `textureAspect` covering a viewport of aspect `viewAspect`.
glm::vec4 coverUv(float textureAspect, float viewAspect) {
    if (textureAspect > viewAspect) {
        const float w = viewAspect / textureAspect;
        return {(1.0f - w) * 0.5f, 0.0f, w, 1.0f};
    }
    const float h = textureAspect / viewAspect;
    return {0.0f, (1.0f - h) * 0.5f, 1.0f, h};
}

// Where and with which uvs a GUI texture lands inside its rectangle.
void guiPlacement(const GuiTexture& g, glm::vec4& rect, glm::vec4& uv) {
    uv = {0, 0, 1, 1};
    if (g.scaleMode == GuiScaleMode::StretchToFill || rect.z <= 0 || rect.w <= 0) return;
    const float ta = float(g.texture->width()) / float(std::max(1, g.texture->height()));
    const float ra = rect.z / rect.w;
    if (g.scaleMode == GuiScaleMode::ScaleAndCrop) {
        uv = coverUv(ta, ra);
        return;
    }
    if (ta > ra) {
        const float h = rect.z / ta;
        rect = {rect.x, rect.y + (rect.w - h) * 0.5f, rect.z, h};
    } else {
        const float w = rect.w * ta;
        rect = {rect.x + (rect.z - w) * 0.5f, rect.y, w, rect.w};
    }
}

struct TransparentItem {
    float distance;
    int kind; // 0 sprite, 1 billboard, 2 text mesh
    std::size_t index;
};

} // namespace

struct Renderer::Impl {
    GlProgram meshProgram{"mesh", shaders::kMeshVertex, shaders::kMeshFragment};
    GlQuadBatch batch;
    GlTextureCache textures;
    GlMeshCache meshes;
    GLuint framebuffer = 0, colorTexture = 0, depthBuffer = 0;
    GLuint repeatSampler = 0, clampSampler = 0;
    glm::ivec2 size{0};
    TexturePtr white = solidTexture({255, 255, 255, 255});
    TexturePtr softDot = softDotTexture();
    std::array<std::string, 2> fontPaths{kDefaultFontPath, kDefaultBoldFontPath};
    std::array<std::unique_ptr<Font>, 2> fonts;
    std::array<bool, 2> fontFailed{false, false};
    int meshDrawCalls = 0;
    long meshTriangles = 0;

    Impl() {
        glGenSamplers(1, &repeatSampler);
        glSamplerParameteri(repeatSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(repeatSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glSamplerParameteri(repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(repeatSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenSamplers(1, &clampSampler);
        glSamplerParameteri(clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        meshProgram.use();
        glUniform1i(meshProgram.uniform("uTexture"), 0);
    }

    ~Impl() {
        releaseFramebuffer();
        glDeleteSamplers(1, &repeatSampler);
        glDeleteSamplers(1, &clampSampler);
    }

    void releaseFramebuffer() {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (colorTexture) glDeleteTextures(1, &colorTexture);
        if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
        framebuffer = colorTexture = depthBuffer = 0;
    }

    void ensureFramebuffer(glm::ivec2 wanted) {
        wanted = glm::max(wanted, glm::ivec2(1));
        if (framebuffer && wanted == size) return;
        releaseFramebuffer();
        size = wanted;
        glGenTextures(1, &colorTexture);
        glBindTexture(GL_TEXTURE_2D, colorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("renderer: frame buffer of " + std::to_string(size.x) + "x" +
                                     std::to_string(size.y) + " is incomplete");
    }

    Font* font(FontStyle style) {
        const auto i = std::size_t(style);
        if (!fonts[i] && !fontFailed[i]) {
            try {
                fonts[i] = std::make_unique<Font>(fontPaths[i]);
            } catch (const std::exception& e) {
                fontFailed[i] = true;
                Log::write(std::string("renderer: ") + e.what() + "; its text is not drawn");
            }
        }
        return fonts[i].get();
    }

    GLuint textureOf(const TexturePtr& t) { return textures.get(t ? t : white); }

    // One invisible triangle through each program, finished, so the driver's first-draw set-up is done.
    void warmUp() {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, 1, 1);
        glEnable(GL_BLEND);
        batch.begin(glm::mat4(1.0f));
        batch.setTexture(textureOf(nullptr));
        const QuadVertex v{{0, 0, 0}, {0, 0}, {0, 0, 0, 0}};
        batch.addTriangle(v, v, v);
        batch.flush();
        glFinish();
    }

    // --- world ---------------------------------------------------------------------------------

    void drawMeshes(const DrawList& list, const Camera& camera, const glm::mat4& viewProj) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        meshProgram.use();
        glBindSampler(0, repeatSampler);
        glActiveTexture(GL_TEXTURE0);
        const DirectionalLight& light = list.light;
        const glm::vec3 direction =
            glm::length(light.direction) > 0 ? glm::normalize(light.direction) : glm::vec3(0, -1, 0);
        glUniform3fv(meshProgram.uniform("uLightDirection"), 1, glm::value_ptr(direction));
        const glm::vec3 lightColor = light.color * light.intensity;
        glUniform3fv(meshProgram.uniform("uLightColor"), 1, glm::value_ptr(lightColor));
        glUniform3fv(meshProgram.uniform("uAmbient"), 1, glm::value_ptr(list.ambient));
        for (const MeshDraw& d : list.meshes) {
            if (!d.mesh || !(d.layer & camera.cullingMask)) continue;
            const GlMesh* m = meshes.get(d.mesh);
            if (!m || m->indexCount == 0) continue;
            static const Material kDefault;
            const Material& mat = d.material ? *d.material : kDefault;
            const glm::mat4 mvp = viewProj * d.model;
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
            glUniformMatrix4fv(meshProgram.uniform("uMvp"), 1, GL_FALSE, glm::value_ptr(mvp));
            glUniformMatrix3fv(meshProgram.uniform("uNormalMatrix"), 1, GL_FALSE,
                               glm::value_ptr(normalMatrix));
            glUniform2fv(meshProgram.uniform("uUvScale"), 1, glm::value_ptr(mat.mainTextureScale));
            glUniform2fv(meshProgram.uniform("uUvOffset"), 1, glm::value_ptr(mat.mainTextureOffset));
            glUniform4fv(meshProgram.uniform("uColor"), 1, glm::value_ptr(mat.color));
            glUniform1i(meshProgram.uniform("uLit"), mat.lit && m->hasNormals ? 1 : 0);
            if (mat.doubleSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            glBindTexture(GL_TEXTURE_2D, textureOf(mat.mainTexture));
            glBindVertexArray(m->vao);
            glDrawElements(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr);
            ++meshDrawCalls;
            meshTriangles += m->indexCount / 3;
        }
        glBindVertexArray(0);
        glDisable(GL_CULL_FACE);
    }

    void drawSprite(const SpriteDraw& s) {
        batch.setTexture(textureOf(s.texture));
        const glm::vec2 lo = -s.pivot * s.size, hi = (1.0f - s.pivot) * s.size;
        auto corner = [&](glm::vec2 local, glm::vec2 unit) {
            const glm::vec3 p = glm::vec3(s.model * glm::vec4(local, 0.0f, 1.0f));
            return vertex(p, glm::vec2(s.uvRect) + unit * glm::vec2(s.uvRect.z, s.uvRect.w), s.color);
        };
        batch.addQuad(corner(lo, {0, 0}), corner({hi.x, lo.y}, {1, 0}), corner(hi, {1, 1}),
                      corner({lo.x, hi.y}, {0, 1}));
    }

    void drawBillboard(const BillboardDraw& b, glm::vec3 right, glm::vec3 up) {
        batch.setTexture(textureOf(b.texture ? b.texture : softDot));
        const float c = std::cos(glm::radians(b.rotation)), s = std::sin(glm::radians(b.rotation));
        const glm::vec3 r = (right * c + up * s) * (b.size * 0.5f);
        const glm::vec3 u = (up * c - right * s) * (b.size * 0.5f);
        batch.addQuad(
            vertex(b.position - r - u, {0, 0}, b.color), vertex(b.position + r - u, {1, 0}, b.color),
            vertex(b.position + r + u, {1, 1}, b.color), vertex(b.position - r + u, {0, 1}, b.color));
    }

    void drawTextMesh(const TextMeshDraw& t) {
        Font* f = font(t.style);
        if (!f || t.text.empty()) return;
        TextLayoutOptions options;
        options.fontSize = kTextMeshRasterSize;
        options.align = t.align;
        options.verticalAlign = t.anchor;
        const TextLayout layout = layoutText(*f, t.text, options);
        const float scale = t.characterSize / f->metrics(int(kTextMeshRasterSize)).lineHeight;
        batch.setTexture(textures.get(f->atlas()), true);
        auto corner = [&](float x, float y, float u, float v) {
            return vertex(glm::vec3(t.model * glm::vec4(x * scale, y * scale, 0.0f, 1.0f)), {u, v}, t.color);
        };
        for (const GlyphQuad& q : layout.quads)
            batch.addQuad(
                corner(q.rect.x, q.rect.y, q.uv.x, q.uv.y), corner(q.rect.z, q.rect.y, q.uv.z, q.uv.y),
                corner(q.rect.z, q.rect.w, q.uv.z, q.uv.w), corner(q.rect.x, q.rect.w, q.uv.x, q.uv.w));
    }

    void drawTransparent(const DrawList& list, const Camera& camera, const glm::mat4& viewProj) {
        const glm::mat4 view = viewMatrix(camera);
        auto distanceOf = [&](glm::vec3 p) { return -(view * glm::vec4(p, 1.0f)).z; };
        std::vector<TransparentItem> items;
        for (std::size_t i = 0; i < list.sprites.size(); ++i)
            if (list.sprites[i].layer & camera.cullingMask)
                items.push_back({distanceOf(glm::vec3(list.sprites[i].model[3])), 0, i});
        for (std::size_t i = 0; i < list.billboards.size(); ++i)
            if (list.billboards[i].layer & camera.cullingMask)
                items.push_back({distanceOf(list.billboards[i].position), 1, i});
        for (std::size_t i = 0; i < list.textMeshes.size(); ++i)
            if (list.textMeshes[i].layer & camera.cullingMask)
                items.push_back({distanceOf(glm::vec3(list.textMeshes[i].model[3])), 2, i});
        if (items.empty()) return;
        // Back to front so that blending composes; equal distances keep the order they were added in.
        std::stable_sort(items.begin(), items.end(), [](const TransparentItem& a, const TransparentItem& b) {
            return a.distance > b.distance;
        });
        const glm::vec3 right = glm::vec3(camera.cameraToWorld[0]), up = glm::vec3(camera.cameraToWorld[1]);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glBindSampler(0, clampSampler);
        batch.begin(viewProj);
        for (const TransparentItem& item : items) {
            if (item.kind == 0) drawSprite(list.sprites[item.index]);
            if (item.kind == 1)
                drawBillboard(list.billboards[item.index], glm::normalize(right), glm::normalize(up));
            if (item.kind == 2) drawTextMesh(list.textMeshes[item.index]);
        }
        batch.flush();
        glDepthMask(GL_TRUE);
    }

    void drawBackground(const Camera& camera, const PixelRect& vp) {
        glDisable(GL_DEPTH_TEST);
        glBindSampler(0, clampSampler);
        batch.begin(glm::ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f));
        batch.setTexture(textureOf(camera.background));
        glm::vec4 uv{0, 0, 1, 1};
        if (camera.backgroundFit == BackgroundFit::Cover && camera.background->height() > 0 && vp.height > 0)
            uv = coverUv(float(camera.background->width()) / float(camera.background->height()),
                         float(vp.width) / float(vp.height));
        const glm::vec4 c{1.0f};
        batch.addQuad(vertex({0, 0, 0}, {uv.x, uv.y}, c), vertex({1, 0, 0}, {uv.x + uv.z, uv.y}, c),
                      vertex({1, 1, 0}, {uv.x + uv.z, uv.y + uv.w}, c),
                      vertex({0, 1, 0}, {uv.x, uv.y + uv.w}, c));
        batch.flush();
    }

    void drawCamera(const DrawList& list, const Camera& camera) {
        const PixelRect vp = pixelViewport(camera, size);
        if (vp.width <= 0 || vp.height <= 0) return;
        glViewport(vp.x, vp.y, vp.width, vp.height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vp.width, vp.height);
        if (camera.clear == ClearMode::Color) {
            glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, camera.clearColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (camera.clear == ClearMode::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        if (camera.background) drawBackground(camera, vp);
        const glm::mat4 viewProj = viewProjection(camera, size);
        drawMeshes(list, camera, viewProj);
        drawTransparent(list, camera, viewProj);
        glDisable(GL_SCISSOR_TEST);
    }

    // --- screen ----------------------------------------------------------------------------------

    void drawImage(const UiImage& image) {
        const std::vector<glm::vec2> unit =
            fillTriangles(image.fill, image.fillAmount, image.fillOrigin, image.fillClockwise);
        if (unit.empty()) return;
        batch.setTexture(textureOf(image.texture));
        const float c = std::cos(glm::radians(image.rotation)), s = std::sin(glm::radians(image.rotation));
        auto toVertex = [&](glm::vec2 u) {
            const glm::vec2 local = (u - image.pivot) * image.size;
            const glm::vec2 p =
                image.position + glm::vec2(local.x * c - local.y * s, local.x * s + local.y * c);
            return vertex({p, 0.0f}, glm::vec2(image.uvRect) + u * glm::vec2(image.uvRect.z, image.uvRect.w),
                          image.color);
        };
        for (std::size_t i = 0; i + 2 < unit.size(); i += 3)
            batch.addTriangle(toVertex(unit[i]), toVertex(unit[i + 1]), toVertex(unit[i + 2]));
    }

    void drawText(const UiText& text, glm::vec4 rect) {
        Font* f = font(text.style);
        if (!f || text.text.empty()) return;
        TextLayoutOptions options;
        options.fontSize = text.fontSize;
        options.rect = rect;
        options.align = text.align;
        options.verticalAlign = text.verticalAlign;
        options.wrap = text.wrap;
        options.lineSpacing = text.lineSpacing;
        const TextLayout layout = layoutText(*f, text.text, options);
        batch.setTexture(textures.get(f->atlas()), true);
        for (const GlyphQuad& q : layout.quads)
            batch.addQuad(vertex({q.rect.x, q.rect.y, 0}, {q.uv.x, q.uv.y}, text.color),
                          vertex({q.rect.z, q.rect.y, 0}, {q.uv.z, q.uv.y}, text.color),
                          vertex({q.rect.z, q.rect.w, 0}, {q.uv.z, q.uv.w}, text.color),
                          vertex({q.rect.x, q.rect.w, 0}, {q.uv.x, q.uv.w}, text.color));
    }

    void drawGuiTexture(const GuiTexture& g) {
        if (!g.texture) return;
        glm::vec4 rect = guiToScreenRect(g.rect, size.y), uv;
        guiPlacement(g, rect, uv);
        batch.setTexture(textureOf(g.texture));
        batch.addQuad(vertex({rect.x, rect.y, 0}, {uv.x, uv.y}, g.color),
                      vertex({rect.x + rect.z, rect.y, 0}, {uv.x + uv.z, uv.y}, g.color),
                      vertex({rect.x + rect.z, rect.y + rect.w, 0}, {uv.x + uv.z, uv.y + uv.w}, g.color),
                      vertex({rect.x, rect.y + rect.w, 0}, {uv.x, uv.y + uv.w}, g.color));
    }

    void drawScreen(const DrawList& list) {
        glViewport(0, 0, size.x, size.y);
        glDisable(GL_DEPTH_TEST);
        glBindSampler(0, clampSampler);
        batch.begin(glm::ortho(0.0f, float(size.x), 0.0f, float(size.y), -1.0f, 1.0f));
        for (const UiItem& item : list.ui) {
            if (const auto* image = std::get_if<UiImage>(&item)) drawImage(*image);
            if (const auto* text = std::get_if<UiText>(&item)) drawText(*text, text->rect);
        }
        for (const GuiItem& item : list.gui) {
            if (const auto* texture = std::get_if<GuiTexture>(&item)) drawGuiTexture(*texture);
            if (const auto* label = std::get_if<GuiLabel>(&item))
                drawText(label->text, guiToScreenRect(label->text.rect, size.y));
        }
        batch.flush();
    }
};

Renderer::Renderer(GpuContext& context) : context_(context) {
    context_.makeCurrent();
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33)
        throw std::runtime_error("renderer: OpenGL 3.3 needed, the context has " + std::to_string(major) +
                                 "." + std::to_string(minor));
    // The driver sets up its shader compiler on the first draw and keeps that until exit.
    const DriverStartup startup;
    impl_ = std::make_unique<Impl>();
    impl_->ensureFramebuffer(context_.size());
    render(DrawList{});
    impl_->warmUp();
}

Renderer::~Renderer() {
    context_.makeCurrent();
    impl_.reset();
}

void Renderer::render(const DrawList& list) {
    context_.makeCurrent();
    Impl& r = *impl_;
    r.ensureFramebuffer(context_.size());
    r.batch.resetCounters();
    r.meshDrawCalls = 0;
    r.meshTriangles = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, r.framebuffer);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, r.size.x, r.size.y);
    glClearColor(list.screenClear.r, list.screenClear.g, list.screenClear.b, list.screenClear.a);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<const Camera*> cameras;
    for (const Camera& c : list.cameras)
        if (c.enabled) cameras.push_back(&c);
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (const Camera* c : cameras)
        r.drawCamera(list, *c);
    r.drawScreen(list);

    r.textures.purge();
    r.meshes.purge();
    stats_.cameras = int(cameras.size());
    stats_.drawCalls = r.batch.drawCalls() + r.meshDrawCalls;
    stats_.triangles = r.batch.triangles() + r.meshTriangles;
}

void Renderer::present() {
    context_.makeCurrent();
    context_.present(impl_->framebuffer);
}

glm::ivec2 Renderer::frameSize() const {
    return impl_->size;
}

unsigned Renderer::framebuffer() const {
    return impl_->framebuffer;
}

std::uint64_t Renderer::textureUploads() const {
    return impl_->textures.uploads();
}

Font* Renderer::font(FontStyle style) {
    return impl_->font(style);
}

void Renderer::setFontPath(FontStyle style, const std::string& path) {
    const auto i = std::size_t(style);
    impl_->fontPaths[i] = path;
    impl_->fonts[i].reset();
    impl_->fontFailed[i] = false;
}

TexturePtr Renderer::readPixels(PixelRect rect) {
    auto texture =
        std::make_shared<Texture2D>(std::max(0, rect.width), std::max(0, rect.height), PixelFormat::RGB24);
    readPixels(rect, *texture);
    texture->apply();
    return texture;
}

bool Renderer::readPixels(PixelRect rect, Texture2D& target, glm::ivec2 destination) {
    context_.makeCurrent();
    const glm::ivec2 frame = impl_->size;
    // Clip against the frame, then against the target, moving the destination along with the source.
    int x0 = std::max({rect.x, 0, rect.x - destination.x});
    int y0 = std::max({rect.y, 0, rect.y - destination.y});
    int x1 = std::min({rect.x + rect.width, frame.x, rect.x - destination.x + target.width()});
    int y1 = std::min({rect.y + rect.height, frame.y, rect.y - destination.y + target.height()});
    if (x1 <= x0 || y1 <= y0) {
        Log::write("screen read-back of (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                   std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") into a " +
                   std::to_string(target.width()) + "x" + std::to_string(target.height()) +
                   " texture: nothing of it lies inside the " + std::to_string(frame.x) + "x" +
                   std::to_string(frame.y) + " frame");
        return false;
    }
    const int dx = destination.x + (x0 - rect.x), dy = destination.y + (y0 - rect.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, target.width());
    glReadPixels(x0, y0, x1 - x0, y1 - y0, target.format() == PixelFormat::RGB24 ? GL_RGB : GL_RGBA,
                 GL_UNSIGNED_BYTE, target.at(dx, dy));
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return true;
}

} // namespace engine
