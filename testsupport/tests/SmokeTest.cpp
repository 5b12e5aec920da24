/*
 * Queues the OK answer before the modal message box blocks, then checks the single record of it.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include "BoxWatcher.h"
TEST(Smoke, BoxIsSeen) {
    testsupport::OwnBoxes().Expect({IDOK});
    int r = MessageBoxW(nullptr, L"hello", L"cap", MB_OK);
    auto boxes = testsupport::OwnBoxes().Take();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(IDOK, r);
    EXPECT_EQ(L"hello", boxes[0].text);
}
