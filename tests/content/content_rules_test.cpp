// The naming, stamp, answer and list rules of the content road, without a scene.

#include "content/api_get_file_sample.h"
#include "content/content_names.h"
#include "content/download_content_bundle.h"
#include "content/generation_stamp.h"
#include "content/marker_list.h"
#include "content/signed_url_answer.h"

#include <gtest/gtest.h>

namespace {

// Feeds fixed texts to the functions that turn a target name and a server answer into a cache file
// name, and compares the results. A target name yields the content name, a LastModified time
// yields the stamp, and the two are joined with "$". The other tests cover reading the signed
// answer, hiding secrets in logged text, and splitting the marker list. No state is shared, so the
// tests can run in any order.
TEST(ContentNames, TargetNamesGiveContentDisplayAndCacheNames) {
    struct Case {
        const char* target;
        const char* content;
        const char* display;
    };
    // The suffix is optional and is dropped from both names. The display name also turns
    // underscores into spaces and loses a final "Quil" or "Davex", which the content name keeps.
    for (Case c :
         {Case{"Siren_Wagon_Frenzy_Unlocked", "Siren_Wagon_Frenzy", "Siren Wagon Frenzy"},
          Case{"The_Merry_Eggling", "The_Merry_Eggling", "The Merry Eggling"},
          Case{"Rocket_Quil_Unlocked", "Rocket_Quil", "Rocket"}, Case{"Snow_Davex", "Snow_Davex", "Snow"}}) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(content::contentName(c.target), c.content);
        EXPECT_EQ(content::displayName(c.target), c.display);
    }
    EXPECT_EQ(content::cacheFileName("Siren_Wagon_Frenzy", "20210315081245000z"),
              "siren_wagon_frenzy$20210315081245000z");
    // The name comes back in lower case, so it must be compared with a lower-cased content name.
    EXPECT_EQ(content::contentOfCacheFile("siren_wagon_frenzy$20210315081245000z"), "siren_wagon_frenzy");
    EXPECT_EQ(downloadContentBundle::progressText("Siren_Wagon_Frenzy_Unlocked", 37),
              "Downloading Siren Wagon Frenzy (37%) ");
}

// The function returns the reason for a refusal, and an empty text means the name may be used. Two
// dots in a row are refused even inside a name, as in "x..y", while single dots and spaces pass.
TEST(ContentNames, NamesThatWouldLeaveTheCacheFolderAreUnsafe) {
    for (const char* bad : {"", "../x", "a/b", "a\\b", "..", "x..y", "tab\there"})
        EXPECT_FALSE(content::unsafeContentName(bad).empty()) << bad;
    for (const char* good : {"Siren_Wagon_Frenzy", "the.merry-eggling", "a b"})
        EXPECT_EQ(content::unsafeContentName(good), "") << good;
}

TEST(GenerationStamp, DateThenTimeWithoutSeparatorsLowerCased) {
    struct Case {
        const char* lastModified;
        std::optional<std::string> stamp;
    };
    // Dashes, colons, the dot and the T are dropped, but a plus sign stays: "45.123+07:00" ends as
    // "45123+0700". Missing milliseconds are not filled in, so the same second can give two
    // different stamps. A time without a T, or with two, gives no stamp.
    for (const Case& c : {Case{"2021-03-15T08:12:45.000Z", "20210315081245000z"},
                          Case{"2021-03-15T08:12:45Z", "20210315081245z"},
                          Case{"2021-03-15T08:12:45.123+07:00", "20210315081245123+0700"},
                          Case{"2021-03-15 08:12:45Z", std::nullopt}, Case{"", std::nullopt},
                          Case{"2021-03-15T08:12T45Z", std::nullopt},
                          // what a hostile server could send to lead the cache file elsewhere
                          Case{"2021-03-15T/../../../x", std::nullopt}, Case{"..T1", std::nullopt},
                          Case{"2021T08\\..\\x", std::nullopt}, Case{"2021T08\n", std::nullopt}}) {
        SCOPED_TRACE(c.lastModified);
        EXPECT_EQ(content::generationStamp(c.lastModified), c.stamp);
    }
}

TEST(SignedUrlAnswer, FirstElementsAddressAndStampAreKept) {
    std::string why;
    auto a = content::readSignedUrlAnswer(
        R"({"code":200,"success":true,"message":"OK","data":[
             {"url":"http://h/bundles/a?X-Amz-Signature=abc","metadata":{"LastModified":"2021-03-15T08:12:45.000Z"}},
             {"url":"http://h/bundles/b","metadata":{"LastModified":"2022-01-01T00:00:00.000Z"}}]})",
        why);
    ASSERT_TRUE(a) << why;
    // The second element has a later time and is still ignored: position decides, not age.
    EXPECT_EQ(a->url, "http://h/bundles/a?X-Amz-Signature=abc");
    EXPECT_EQ(a->stamp, "20210315081245000z");
}

TEST(SignedUrlAnswer, AnswersWithoutAnAddressOrATimeGiveNothing) {
    struct Case {
        const char* body;
        const char* why;
    };
    for (Case c : {Case{"<html>login</html>", "not JSON"}, Case{R"({"data":[]})", "no data[0].url"},
                   Case{R"({"data":[{"url":"u","metadata":null}]})", "LastModified"},
                   Case{R"({"data":[{"url":"u","metadata":{"LastModified":"yesterday"}}]})", "yesterday"}}) {
        std::string why;
        EXPECT_FALSE(content::readSignedUrlAnswer(c.body, why)) << c.body;
        // The reason names what was missing, or quotes the time that could not be read, so the log
        // shows what the server sent.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(SignedUrlAnswer, SignaturesAndCredentialsAreHiddenForTheLog) {
    EXPECT_EQ(
        content::hideSignatures(R"x({"url":"http://h/b/a?X-Amz-Credential=K%2F1&X-Amz-Signature=beef"})x"),
        R"x({"url":"http://h/b/a?X-Amz-Credential=(hidden)&X-Amz-Signature=(hidden)"})x");
    // A line break ends a secret value, so the text after it survives.
    EXPECT_EQ(content::hideSignatures("a?X-Amz-Signature=beef\nnext"), "a?X-Amz-Signature=(hidden)\nnext");
    EXPECT_EQ(content::hideSignatures("nothing here"), "nothing here");
    // Every secret parameter, whatever its case; the others stay readable.
    struct Case {
        const char* text;
        const char* shown;
    };
    // A value also ends at a space, an ampersand, a quote or a backslash. It starts after the
    // first equals sign, so "token==x" hides "=x", and an empty value is still marked as hidden.
    // X-Amz-SignedHeaders shows that a similar beginning is not enough to count as secret.
    for (Case c : {Case{"u?X-Amz-Security-Token=IQoJb3&X-Amz-Date=20210315T081245Z",
                        "u?X-Amz-Security-Token=(hidden)&X-Amz-Date=20210315T081245Z"},
                   Case{"APIKEY=k1 apiKey=k2 x-amz-signature=s",
                        "APIKEY=(hidden) apiKey=(hidden) x-amz-signature=(hidden)"},
                   Case{R"("Password=p\"x")", R"("Password=(hidden)\"x")"},
                   Case{"a=b&token==x&c=d", "a=b&token=(hidden)&c=d"}, Case{"=key=", "=key=(hidden)"},
                   Case{"X-Amz-SignedHeaders=host", "X-Amz-SignedHeaders=host"}}) {
        EXPECT_EQ(content::hideSignatures(c.text), c.shown);
    }
}

TEST(SignedUrlRecords, TheWholeAnswerReadsIntoTheRecords) {
    auto r = engine::readJson<Response>(R"({"code":200,"success":true,"message":"OK","data":[{"url":"u",
        "metadata":{"Key":"a","LastModified":"2021-03-15T08:12:45.000Z","ETag":"\"e\"","Size":6442450944,
        "StorageClass":"STANDARD","Owner":{"DisplayName":"vestro","ID":"7a"}}}]})");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.value.code, 200);
    ASSERT_EQ(r.value.data.size(), 1u);
    // The size is 6 x 2^30, above the 4294967295 that an unsigned 32-bit field can hold.
    EXPECT_EQ(r.value.data[0].metadata.Size, 6442450944) << "sizes beyond 32 bits";
    EXPECT_EQ(r.value.data[0].metadata.Owner.DisplayName, "vestro");
    EXPECT_EQ(APIGetFileSample::FormatingMultipleInput({"a", "b"}), R"(["a", "b"])");
    EXPECT_EQ(APIGetFileSample::FormatingMultipleInput({"a"}), R"(["a"])");
}

TEST(MarkerList, RecordsUpToTheFirstWithoutAComma) {
    // Backquotes separate records and commas separate fields, with anything after the second field
    // dropped. "broken" has no comma and ends the reading, so "Rocket,Moon" is never reached and
    // two records remain.
    auto r = content::parseMarkerList("Tiger,Lion`Lion,Bear,ignored`broken`Rocket,Moon");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].from, "Tiger");
    EXPECT_EQ(r[0].to, "Lion");
    EXPECT_EQ(r[1].from, "Lion");
    EXPECT_EQ(r[1].to, "Bear");
    EXPECT_EQ(content::parseMarkerList("A,B`").size(), 1u) << "a final backquote ends the list";
    EXPECT_TRUE(content::parseMarkerList("").empty());
}

} // namespace
