// The threaded tracker: events only come out of poll(), in order, with the targets' current names;
// the worker drops frames it had no time for.

#include "engine/core/log.h"
#include "platform/ar_tracking/camera_feed.h"
#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/tracker.h"
#include "synthetic_scene.h"
#include "tests/support/temp_folder.h"

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace engine::tracking {
namespace {

using namespace std::chrono_literals;
using testing::PrintView;

// Same size as the background made in the fixture, so frames from frameWith fit these intrinsics
// without rescaling.
const CameraIntrinsics kCamera = CameraIntrinsics::fromFieldOfView(640, 480, 60);

// Holds a dataset of two targets and the prints they were built from. Both lists are filled in the
// same loop, so index 0 is Tiger and index 1 is The_Merry_Eggling in prints_ and in the dataset
// alike; frameWith takes that index.
class TrackerTest : public ::testing::Test {
  protected:
    TrackerTest() {
        std::vector<TargetRecord> targets;
        for (int i = 0; i < 2; ++i) {
            prints_.push_back(testing::makePrint(300 + uint64_t(i)));
            targets.push_back(
                buildTarget(prints_.back(), i == 0 ? "Tiger" : "The_Merry_Eggling", 20, "print"));
        }
        dataset_ = TargetDataset(std::move(targets));
        background_ = testing::makeBackground({640, 480}, 2);
    }

    cv::Mat frameWith(int print, PrintView view = {10, 0, 0, 0.6}) const {
        // Copying a cv::Mat shares its pixels. Without the clone, drawPrint would paint into
        // background_, and the frames meant to be empty would show a print.
        cv::Mat frame = background_.clone();
        testing::drawPrint(frame, prints_[size_t(print)],
                           testing::viewOf(kCamera, {640, 480}, 0.2, view).homography);
        return frame;
    }

    std::vector<cv::Mat> prints_;
    TargetDataset dataset_;
    cv::Mat background_;
};

TEST_F(TrackerTest, EventsAndPosesOnlyChangeAtPoll) {
    Tracker tracker(dataset_, kCamera);
    const cv::Mat seen = frameWith(1);
    for (int f = 0; f < 3; ++f) {
        tracker.pushFrame(seen, f / 30.0);
        // Waiting after each push keeps the worker from skipping a frame, so frame 1 is certain to
        // be the second one processed.
        ASSERT_TRUE(tracker.waitUntilIdle(5s));
    }
    // The worker has decided "found", but nothing shows before the main thread polls.
    EXPECT_FALSE(tracker.isFound("The_Merry_Eggling"));
    EXPECT_FALSE(tracker.pose("The_Merry_Eggling"));

    const auto events = tracker.poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, TrackingEventType::Found);
    EXPECT_EQ(events[0].target, "The_Merry_Eggling");
    // Found takes two sightings, here frames 0 and 1. The event keeps the time of the deciding
    // frame, 1/30 s, although poll runs only after frame 2.
    EXPECT_DOUBLE_EQ(events[0].timestamp, 1 / 30.0);
    const auto pose = tracker.pose("The_Merry_Eggling");
    ASSERT_TRUE(pose);
    // The expected distance comes from the same view that drew the print, so the two calls must
    // keep equal arguments.
    EXPECT_NEAR(pose->translation.z,
                testing::viewOf(kCamera, {640, 480}, 0.2, {10, 0, 0, 0.6}).translation[2], 0.01);
    EXPECT_FALSE(tracker.isFound("Tiger"));
    EXPECT_TRUE(tracker.poll().empty()) << "events are handed out once";
}

TEST_F(TrackerTest, EventsOfSeveralFramesComeOutInOrderWithCurrentNames) {
    TrackerSettings settings;
    settings.worker = false; // each push is processed at once: the sequence is exact
    Tracker tracker(dataset_, kCamera, settings);
    const cv::Mat empty = background_;
    const cv::Mat tiger = frameWith(0);
    int f = 0;
    // Two sightings give the first found, three empty frames give the lost, and two more sightings
    // give the second found. All seven frames are processed before the single poll, so it has to
    // return three events in that order.
    for (const cv::Mat* frame : {&tiger, &tiger, &empty, &empty, &empty, &tiger, &tiger})
        tracker.pushFrame(*frame, f++ / 30.0);

    // Renamed before the poll: the events carry the name the runtime knows the target by now.
    EXPECT_EQ(tracker.rename("Tiger", "Lion"), 1);
    // Renames chain: the target is already Lion here, so Tiger ends up as Bear. The result is 1
    // when a target had the old name and 0 for a name that no target has.
    EXPECT_EQ(tracker.rename("Lion", "Bear"), 1);
    EXPECT_EQ(tracker.rename("Nobody", "X"), 0);
    const auto events = tracker.poll();
    std::vector<std::string> seen;
    for (const auto& e : events)
        seen.push_back((e.type == TrackingEventType::Found ? "found " : "lost ") + e.target);
    EXPECT_EQ(seen, (std::vector<std::string>{"found Bear", "lost Bear", "found Bear"}));
    EXPECT_TRUE(tracker.isFound("Bear"));
    EXPECT_FALSE(tracker.isFound("Tiger"));
    EXPECT_EQ(tracker.targetNames()[0], "Bear");
}

TEST_F(TrackerTest, WorkerTakesTheNewestFrameAndDropsOlderOnes) {
    Tracker tracker(dataset_, kCamera);
    const cv::Mat frame = frameWith(0);
    // Pushed far faster than a frame can be processed.
    for (int f = 0; f < 40; ++f)
        tracker.pushFrame(frame, f / 30.0);
    // Draining the burst first means frame 40 reaches an idle worker. At least one burst frame and
    // frame 40 are then processed, which gives the two sightings that found needs however many
    // others were dropped.
    ASSERT_TRUE(tracker.waitUntilIdle(10s));
    tracker.pushFrame(frame, 40 / 30.0);
    ASSERT_TRUE(tracker.waitUntilIdle(10s));
    const auto stats = tracker.stats();
    EXPECT_EQ(stats.pushed, 41u);
    EXPECT_GT(stats.dropped, 0u);
    // This sum holds only once the worker is idle; before that, a pushed frame could still be
    // waiting and belong to neither count.
    EXPECT_EQ(stats.processed + stats.dropped, stats.pushed);
    // The newest frame is never the one dropped: the pose is the last pushed frame's.
    const auto events = tracker.poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "Tiger");
    const auto pose = tracker.pose("Tiger");
    ASSERT_TRUE(pose);
    EXPECT_DOUBLE_EQ(pose->timestamp, 40 / 30.0);
}

TEST_F(TrackerTest, GreyPixelsFromAForeignBufferAreCopied) {
    TrackerSettings settings;
    settings.worker = false;
    Tracker tracker(dataset_, kCamera, settings);
    const cv::Mat gray = testing::toGray(frameWith(0));
    // A buffer with padding at the end of each row, overwritten right after each push.
    const size_t stride = 704;
    // Each row takes 704 bytes, 640 pixels and 64 of padding, so row y starts at y * 704. Reading
    // the rows as if they were packed would shear the picture.
    std::vector<uint8_t> buffer(stride * 480);
    for (int f = 0; f < 2; ++f) {
        for (int y = 0; y < 480; ++y)
            std::memcpy(&buffer[size_t(y) * stride], gray.ptr(y), 640);
        tracker.pushGray(buffer.data(), 640, 480, stride, f / 30.0);
        // The print is copied in again at the top of the loop, so both pushes show it and add up
        // to the two sightings for found. Clearing in between shows that the caller may reuse the
        // memory as soon as pushGray returns.
        std::fill(buffer.begin(), buffer.end(), uint8_t(0));
    }
    const auto events = tracker.poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "Tiger");

    // Rejected in turn: no pixels, a stride of 600 that is shorter than the 640 pixel row, and a
    // width of zero.
    EXPECT_THROW(tracker.pushGray(nullptr, 640, 480, 640, 1), std::invalid_argument);
    EXPECT_THROW(tracker.pushGray(buffer.data(), 640, 480, 600, 1), std::invalid_argument);
    EXPECT_THROW(tracker.pushGray(buffer.data(), 0, 480, 640, 1), std::invalid_argument);
}

TEST_F(TrackerTest, FramesOfAnotherSizeRescaleTheCamera) {
    TrackerSettings settings;
    settings.worker = false;
    // The intrinsics describe 1280x960 frames; 640x480 frames of the same camera arrive.
    Tracker tracker(dataset_, CameraIntrinsics::fromFieldOfView(1280, 960, 60), settings);
    const cv::Mat frame = frameWith(0, {0, 0, 0, 0.5});
    tracker.pushFrame(frame, 0);
    tracker.pushFrame(frame, 1 / 30.0);
    // The pose is published by poll, so the call is needed even though its events are ignored.
    tracker.poll();
    const auto pose = tracker.pose("Tiger");
    ASSERT_TRUE(pose);
    // Halving 1280x960 at an unchanged field of view gives exactly kCamera, so the true distance
    // can be computed with it. Using the unscaled intrinsics would put the print at a wrong
    // distance.
    EXPECT_NEAR(pose->translation.z, testing::viewOf(kCamera, {640, 480}, 0.2, {0, 0, 0, 0.5}).translation[2],
                0.01);
}

TEST_F(TrackerTest, CameraFeedPumpsAPictureSequenceIntoTheTracker) {
    vestro::testing::TempFolder folder{"tracking"};
    for (int i = 0; i < 6; ++i) {
        // Pictures 0 to 2 are empty and 3 to 5 show the print.
        const cv::Mat frame = i < 3 ? background_ : frameWith(1);
        cv::imwrite((folder.path() / ("shot_" + std::to_string(i) + ".png")).string(), frame);
    }
    TrackerSettings settings;
    settings.worker = false; // every picture is processed in the feed's thread: none is dropped
    Tracker tracker(dataset_, kCamera, settings);
    // Must exist before the feed starts, or the line logged at the end of the source could be
    // missed.
    engine::LogCapture log;
    {
        // The inner block destroys the feed before the log and events are checked, and before the
        // tracker it pumps into.
        CameraFeed feed(openImageSequence(folder.path()), tracker);
        // Gives the feed up to 1000 waits of 10 ms, about ten seconds, so a stuck feed fails the
        // test instead of hanging it.
        for (int i = 0; i < 1000 && !feed.ended(); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(feed.ended());
        EXPECT_EQ(feed.framesRead(), 6u);
        const auto latest = feed.latestFrame();
        ASSERT_TRUE(latest);
        EXPECT_EQ(latest->image.size(), cv::Size(640, 480));
    }
    EXPECT_TRUE(log.hasLine("tracking camera source ended: image sequence " + folder.path().string()));
    const auto events = tracker.poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "The_Merry_Eggling");
    EXPECT_DOUBLE_EQ(events[0].timestamp, 4 / 30.0); // seen in pictures 3 and 4
}

TEST_F(TrackerTest, AFeedOverPushedFramesStopsWhenDestroyed) {
    Tracker tracker(dataset_, kCamera);
    auto source = std::make_unique<PushedFrameSource>();
    // The feed takes ownership of the source below, so this plain pointer is the only way left to
    // push frames. It is valid only as long as the feed keeps the source alive.
    auto* pushed = source.get();
    // Declared after the tracker, so it is destroyed first and never outlives the tracker it
    // feeds.
    CameraFeed feed(std::move(source), tracker);
    pushed->push(background_, 0);
    for (int i = 0; i < 500 && feed.framesRead() < 1; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(feed.framesRead(), 1u);
    EXPECT_FALSE(feed.ended()); // waiting for the next frame; the destructor must release it
}

} // namespace
} // namespace engine::tracking
