/*
 * Connects the render components to a runtime in two independent steps. One installs the asset
 * loaders, the model objects and a service that answers with the main camera's matrices. The other
 * gives a type registry the string keys under which the component types and their fields are
 * known.
 */
#include "engine/core/main_camera.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera_background.h"
#include "engine/render/camera_component.h"
#include "engine/render/light_component.h"
#include "engine/render/model_objects.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer_components.h"

namespace engine {

void installRenderComponents(Runtime& rt) {
    installRenderAssetLoaders(rt);
    installModelObjects(rt);
    Runtime* r = &rt;
    // The lambda looks the camera up on each call, so a change of main camera or of its settings
    // shows at the next query. It keeps a bare pointer to the runtime, which must therefore still
    // exist whenever the service is asked.
    rt.setService(std::make_shared<MainCamera>(MainCamera{[r]() -> std::optional<CameraMatrices> {
        Camera* c = Camera::main(*r);
        if (!c) return std::nullopt;
        const CameraView v = c->view();
        const PixelRect vp = pixelViewport(v, c->screenSize());
        // A full viewport on a 540x960 screen gives 0.5625. A viewport of zero height gives 1
        // instead of a division by zero.
        const float aspect = vp.height > 0 ? float(vp.width) / float(vp.height) : 1.0f;
        return CameraMatrices{viewMatrix(v), projectionMatrix(v, aspect), v.viewportRect};
    }}));
}

void registerRenderTypes(TypeRegistry& r) {
    r.type<Camera>("Camera")
        .field("projection", &Camera::projection)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth)
        .field("rect", &Camera::rect)
        .field("cullingMask", &Camera::cullingMask);
    r.type<CameraBackground>("CameraBackground").field("fit", &CameraBackground::fit);
    // The key "material" sets the shared material; a renderer's own copy has no key here.
    r.type<RendererComponent>("Renderer").field("material", &RendererComponent::sharedMaterial);
    r.type<MeshRenderer>("MeshRenderer").base<RendererComponent>().field("mesh", &MeshRenderer::mesh);
    r.type<SkinnedMeshRenderer>("SkinnedMeshRenderer")
        .base<MeshRenderer>()
        .field("bones", &SkinnedMeshRenderer::bones);
    r.type<Light>("Light")
        .field("lightType", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range);
    r.type<SpriteRenderer>("SpriteRenderer")
        .base<RendererComponent>()
        .field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
    r.type<TextMesh>("TextMesh")
        .base<RendererComponent>()
        .field("text", &TextMesh::text)
        .field("characterSize", &TextMesh::characterSize)
        .field("anchor", &TextMesh::anchor)
        .field("fontStyle", &TextMesh::fontStyle)
        .field("color", &TextMesh::color);
}

} // namespace engine
