// Test main: GoogleTest plus the own message-box watcher, so a box that no test expected fails the run
// instead of hanging it.
#include <gtest/gtest.h>

#include <cstdio>

#include "BoxWatcher.h"
#include "TestPaths.h"

namespace {

// Empties the shared watcher around each test and counts the boxes nobody expected; the count does
// not mark the test itself as failed, so main turns it into the exit code.
class StrayBoxListener : public testing::EmptyTestEventListener {
  public:
    // Take also drops unused answers, so none left over reaches this test's boxes.
    void OnTestStart(const testing::TestInfo&) override { testsupport::OwnBoxes().Take(); }
    void OnTestEnd(const testing::TestInfo& info) override {
        for (const auto& box : testsupport::OwnBoxes().Take()) {
            if (box.expected)
                continue;
            std::printf("[  STRAY   ] %s.%s showed an unexpected message box: [%s] %s\n", info.test_suite_name(),
                        info.name(), testsupport::Wide2Utf8(box.caption).c_str(),
                        testsupport::Wide2Utf8(box.text).c_str());
            strayBoxes++;
        }
    }
    int strayBoxes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testsupport::OwnBoxes();
    auto* listener = new StrayBoxListener;
    // The listener list takes ownership but keeps the object past RUN_ALL_TESTS, so its count can
    // still be read.
    testing::UnitTest::GetInstance()->listeners().Append(listener);
    int rc = RUN_ALL_TESTS();
    int stray = listener->strayBoxes;
    // With rc 0 and one stray box the program still exits with 1.
    if (stray > 0) {
        std::printf("%d unexpected message box(es)\n", stray);
        return 1;
    }
    return rc;
}
