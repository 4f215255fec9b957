// Frame sources: still pictures, picture sequences, video files, pushed frames, and the errors of
// sources that can't be opened.

#include "platform/ar_tracking/frame_source.h"
#include "synthetic_scene.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <fstream>
#include <thread>

namespace engine::tracking {
namespace {

// Checks the frames, order, timestamps and end of each kind of frame source, and the messages of
// sources that fail to open. Each test writes or pushes small pictures whose colour encodes a
// frame number, reads them back through next() until it returns nothing, and decodes the number
// from the blue channel. Files live in a temporary folder made by each test that needs one.
cv::Mat numbered(int i) {
    cv::Mat m(48, 64, CV_8UC3, cv::Scalar(i * 20, 255 - i * 20, 100));
    return m;
}

// The blue channel at the centre tells which numbered frame a source returned.
int whichFrame(const Frame& f) {
    // Frame 3 has blue 60, and (60 + 10) / 20 is 3. Any blue from 50 to 69 gives 3 as well, which
    // leaves room for the losses of video compression.
    return (f.image.at<cv::Vec3b>(24, 32)[0] + 10) / 20;
}

TEST(FrameSources, StillImageRepeatsAtTheFrameRate) {
    vestro::testing::TempFolder folder{"tracking"};
    const auto path = folder.path() / "print.png";
    cv::imwrite(path.string(), numbered(3));
    auto source = openFrameSource("image:" + path.string());
    // Three frames at ten a second are due at 0, 0.1 and 0.2 s, after which next() returns nothing
    // and ends the loop.
    auto limited = openStillImage(path, 3, 10);
    std::vector<double> times;
    while (auto f = limited->next()) {
        EXPECT_EQ(whichFrame(*f), 3);
        times.push_back(f->timestamp);
    }
    EXPECT_EQ(times, (std::vector<double>{0, 0.1, 0.2}));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(source->next()) << "a still source without a count goes on";
}

TEST(FrameSources, ImageSequenceFromAFolderAndFromAPattern) {
    vestro::testing::TempFolder folder{"tracking"};
    // The pictures are written out of order so that the order of creation can't pass for the order
    // of the names.
    for (int i : {2, 0, 1})
        cv::imwrite((folder.path() / ("frame_" + std::to_string(i) + ".png")).string(), numbered(i));
    std::ofstream(folder.path() / "readme.txt") << "not a frame";

    for (const std::string& setting :
         {"images:" + folder.path().string(), "images:" + (folder.path() / "frame_%d.png").string()}) {
        auto source = openFrameSource(setting);
        std::vector<int> order;
        while (auto f = source->next())
            order.push_back(whichFrame(*f));
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2})) << setting;
    }
}

TEST(FrameSources, VideoFileFramesInOrderWithTheirTimes) {
    vestro::testing::TempFolder folder{"tracking"};
    const auto path = folder.path() / "clip.avi";
    {
        // The inner block destroys the writer, which finishes the file before the source below
        // opens it.
        cv::VideoWriter writer(path.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, {64, 48});
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 5; ++i)
            writer.write(numbered(i));
    }
    auto source = openFrameSource("video:" + path.string());
    std::vector<int> order;
    // Starting below zero lets a first frame at time 0 pass the strict comparison.
    double last = -1;
    while (auto f = source->next()) {
        order.push_back(whichFrame(*f));
        EXPECT_GT(f->timestamp, last);
        last = f->timestamp;
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    // At ten frames a second the fifth frame starts at 4 / 10 s.
    EXPECT_NEAR(last, 0.4, 0.05);
}

TEST(FrameSources, SourcesThatCannotOpenNameWhatFailed) {
    vestro::testing::TempFolder folder{"tracking"};
    const std::string missing = (folder.path() / "missing.mp4").string();
    // Nothing is written to the folder, so it serves both as the parent of a missing file and as a
    // folder without pictures.
    const std::pair<std::string, std::string> cases[] = {
        {"v4l2:/dev/video-none", "camera device /dev/video-none: cannot be opened"},
        {"video:" + missing, "video file " + missing + ": not found"},
        {"images:" + folder.path().string(), "the folder holds no pictures"},
        {"image:" + missing, "still image " + missing + ": cannot be read"},
        {"webcam:0", "frame source \"webcam:0\": unknown kind \"webcam\""},
        {"clip.mp4", "frame source \"clip.mp4\": expected"},
    };
    for (const auto& [setting, message] : cases) {
        try {
            openFrameSource(setting);
            // Reached only if opening did not throw; the failure is recorded and the remaining
            // cases still run.
            ADD_FAILURE() << setting << " opened";
        } catch (const FrameSourceError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(FrameSources, PushedFramesKeepTheNewestAndEndOnClose) {
    // With room for two frames, pushing 0 to 3 drops 0 and 1, and the reader gets 2 and then 3.
    PushedFrameSource source(2);
    for (int i = 0; i < 4; ++i)
        source.push(numbered(i), i);
    auto a = source.next();
    auto b = source.next();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(whichFrame(*a), 2);
    EXPECT_EQ(whichFrame(*b), 3);

    // A reader waiting for a frame is released by close().
    std::optional<Frame> got = Frame{};
    // The result starts out holding a frame, so finding it empty proves that next() returned
    // nothing. close() may run before or after the reader starts to wait, and both orders must end
    // the thread.
    std::thread reader([&] { got = source.next(); });
    source.close();
    // Joining first makes it safe to read the result the thread wrote.
    reader.join();
    EXPECT_FALSE(got);
}

} // namespace
} // namespace engine::tracking
