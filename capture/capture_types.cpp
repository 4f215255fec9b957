/*
 * Binds string names to the fields and operations of five capture components, so that the registry
 * can reach C++ members by name. One call to registerCaptureTypes does the whole job, the two
 * button types through a local helper. The names are plain literals: renaming a C++ member leaves
 * its registered name as it was, while changing a literal cuts off the scene files that use it.
 */
#include "capture/capture_types.h"

#include "capture/permission_manager.h"
#include "capture/play_video.h"
#include "capture/record_button_spot.h"
#include "capture/record_screen_video.h"
#include "capture/recvideo.h"

namespace {
// The record button and what keeps it out of the way.
void registerButtonTypes(engine::TypeRegistry& r) {
    // `btn` and `anim` are left out because recvideo::onStart looks both up on its own object.
    r.type<recvideo>("recvideo")
        .field("RecVid", &recvideo::RecVid)
        .field("TouchTime", &recvideo::TouchTime)
        .field("Touchdown", &recvideo::Touchdown)
        .field("TouchUp", &recvideo::TouchUp)
        .operation("shoted", &recvideo::shoted);
    r.type<RecordButtonSpot>("RecordButtonSpot")
        .field("button", &RecordButtonSpot::button)
        .field("covers", &RecordButtonSpot::covers);
}
} // namespace

void registerCaptureTypes(engine::TypeRegistry& r) {
    // Values given to `width` and `height` do not last: onStart overwrites both from the screen
    // size.
    r.type<RecordScreenVideo>("RecordScreenVideo")
        .field("popUpViewLastVideo", &RecordScreenVideo::popUpViewLastVideo)
        .field("_Camera", &RecordScreenVideo::_Camera)
        .field("_Listener", &RecordScreenVideo::_Listener)
        .field("m_notif", &RecordScreenVideo::m_notif)
        .field("m_notifText", &RecordScreenVideo::m_notifText)
        .field("width", &RecordScreenVideo::width)
        .field("height", &RecordScreenVideo::height)
        .field("videoFilePath", &RecordScreenVideo::videoFilePath)
        .operation("taken", &RecordScreenVideo::taken)
        .operation("StartRecord", &RecordScreenVideo::StartRecord)
        .operation("StopRecord", &RecordScreenVideo::StopRecord)
        .operation("StopRecording", &RecordScreenVideo::StopRecording)
        .operation("GetVideoPath", &RecordScreenVideo::GetVideoPath);
    registerButtonTypes(r);
    r.type<PlayVideo>("PlayVideo")
        .field("vid", &PlayVideo::vid)
        .field("audioSource", &PlayVideo::audioSource);
    // A request flag that starts as true keeps CheckPermission from asking for that permission.
    r.type<PermissionManager>("PermissionManager")
        .field("cameraPermission", &PermissionManager::cameraPermission)
        .field("writePermission", &PermissionManager::writePermission)
        .field("cameraRequested", &PermissionManager::cameraRequested)
        .field("writeRequested", &PermissionManager::writeRequested);
}
