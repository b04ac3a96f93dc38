// The recycling list: rows of the template laid out top to bottom, and template rows reused as
// the list scrolls.
#include "UiTestSupport.h"
#include "platform/core/Template.h"
#include "platform/ui/Scroller.h"

using namespace engine;

namespace {

// Counts calls to RefreshCellView, so a test can tell that a row was filled exactly once and not
// again on a later pass.
class TestRow : public ScrollerCellView {
    LR_COMPONENT(TestRow)
public:
    int refreshes = 0;
    void RefreshCellView() override { ++refreshes; }
};
LR_REGISTER_COMPONENT(TestRow, ScrollerCellView);

// Row1 to Row3 sit in the content from the start, with Gap among them as a child that has no cell
// view. RowTemplate is inactive and lies outside the content; only the reuse test hands it to the
// scroller. The content is anchored across the list's full width, so resizing the list resizes it
// too.
const char* kList = R"({
  "name": "Levels", "rect": true,
  "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}],
  "children": [
    {"name": "RowTemplate", "active": false, "rect": true, "transform": {"sizeDelta": [500, 200]},
     "components": [{"type": "Image"}, {"type": "TestRow"}]},
    {"name": "List", "rect": true, "transform": {"sizeDelta": [600, 600]},
     "components": [{"type": "ScrollRect", "fields": {"content": "List/Content", "movementType": "Unrestricted"}},
                    {"type": "Scroller", "fields": {"cellSize": 200, "spacing": 20, "paddingTop": 10}}],
     "children": [
       {"name": "Content", "rect": true,
        "transform": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
        "children": [
          {"name": "Row1", "rect": true, "transform": {"sizeDelta": [500, 300]}, "components": [{"type": "TestRow"}]},
          {"name": "Gap", "rect": true},
          {"name": "Row2", "rect": true, "transform": {"sizeDelta": [500, 250]}, "components": [{"type": "TestRow"}]},
          {"name": "Row3", "rect": true, "transform": {"sizeDelta": [500, 250]}, "components": [{"type": "TestRow"}]}]}]}]
})";

class ScrollerTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        MakeCamera();
        auto r = Templates::InstantiateJson(Json::parse(kList), "level list");
        // A fatal failure here makes gtest skip the test body, so the lookups below never run on a
        // half-built scene. The first error is read only when the list is not empty.
        ASSERT_TRUE(r.errors.empty()) << r.errors.front();
        scroller = Scene::Current().Find("Levels/List")->GetComponent<Scroller>();
        content = Scene::Current().Find("Levels/List/Content")->rectTransform();
        // One frame runs before each test body, which then reads row positions without stepping
        // again.
        Idle();
    }
    // Data indices of the rows that are alive and active, sorted so that comparisons don't depend
    // on the order in which the scroller keeps its rows.
    std::vector<int> ShownIndices() const {
        std::vector<int> out;
        for (auto& h : scroller->ActiveRows())
            if (h && h->gameObject()->activeInHierarchy()) out.push_back(h->dataIndex);
        std::sort(out.begin(), out.end());
        return out;
    }
    Scroller* scroller = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollerTest, RowsOfTheTemplateStackFromTheTop) {
    ASSERT_EQ(scroller->dataCount(), 3);
    const char* names[] = {"Row1", "Row2", "Row3"};
    // Tops come to 10, 330 and 600. Gap takes neither an index nor space, or Row2 would sit lower.
    float tops[] = {10, 10 + 300 + 20, 10 + 300 + 20 + 250 + 20};
    for (int i = 0; i < 3; ++i) {
        auto* row = content->Find(names[i])->gameObject()->GetComponent<TestRow>();
        EXPECT_EQ(row->dataIndex, i);
        EXPECT_EQ(row->refreshes, 1);
        EXPECT_FLOAT_EQ(row->gameObject()->rectTransform()->anchoredPosition.y, -tops[i]) << names[i];
    }
    // 850 units: spacing goes between rows only, with none after the last.
    EXPECT_FLOAT_EQ(content->size().y, 10 + 300 + 20 + 250 + 20 + 250);
}

TEST_F(ScrollerTest, RowsSideBySideTakeAsManyToALineAsTheWidthHoldsAndFollowItsChanges) {
    scroller->sideBySide = true;
    RectTransform* list = Scene::Current().Find("Levels/List")->rectTransform();
    struct Case {
        float width;
        std::vector<Vec2> places;  // each row's (x, top)
        float height;
    };
    // A line of n rows needs 500n + 20(n - 1) units: 1020 for two, 1540 for three. Each line is
    // centred, so two rows sit at x = -260 and 260. The last case repeats the first to check that
    // rows go back to one a line after sharing one.
    const Case cases[] = {
        {600, {{0, 10}, {0, 330}, {0, 600}}, 10 + 300 + 20 + 250 + 20 + 250},
        // Two 500-wide rows with 20 between them fit 1100: the line is as tall as its taller row.
        {1100, {{-260, 10}, {260, 10}, {0, 330}}, 10 + 300 + 20 + 250},
        {1600, {{-520, 10}, {0, 10}, {520, 10}}, 10 + 300},
        {600, {{0, 10}, {0, 330}, {0, 600}}, 10 + 300 + 20 + 250 + 20 + 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("content " + std::to_string(c.width) + " wide");
        list->sizeDelta = {c.width, 600};
        Idle();
        const char* names[] = {"Row1", "Row2", "Row3"};
        for (int i = 0; i < 3; ++i) {
            RectTransform* row = content->Find(names[i])->gameObject()->rectTransform();
            EXPECT_FLOAT_EQ(row->anchoredPosition.x, c.places[i].x) << names[i];
            EXPECT_FLOAT_EQ(row->anchoredPosition.y, -c.places[i].y) << names[i];
        }
        EXPECT_FLOAT_EQ(content->size().y, c.height);
    }
}

TEST_F(ScrollerTest, TemplateRowsAreReusedAsTheListScrolls) {
    std::vector<int> filled;
    scroller->cellViewPrefab = Handle<ScrollerCellView>(Scene::Current().Find("Levels/RowTemplate")->GetComponent<TestRow>());
    // Set before SetData, which fills the visible rows at once: the checks below run without a
    // frame in between.
    scroller->onCellView = [&](ScrollerCellView*, int i) { filled.push_back(i); };
    scroller->SetData(30);
    EXPECT_FLOAT_EQ(content->size().y, 10 + 30 * 200 + 29 * 20);
    // 600 units of view over rows 220 apart, starting 10 down: rows 0..2 are in view.
    EXPECT_EQ(ShownIndices(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2}));

    // The view now spans 1000 to 1600. Row i covers 10 + 220i to 210 + 220i, so row 4 (890 to
    // 1090) and row 7 (1550 to 1750) are both partly in view, while row 3 ends at 870 and row 8
    // starts at 1770.
    content->anchoredPosition = {0, 1000};  // scrolled down by 1000 units
    Idle();
    EXPECT_EQ(ShownIndices(), (std::vector<int>{4, 5, 6, 7}));
    for (auto& h : scroller->ActiveRows())
        EXPECT_FLOAT_EQ(h->gameObject()->rectTransform()->anchoredPosition.y, -(10 + 220.0f * h->dataIndex));
    // A jump to rows 22 to 25, which shares no row with the previous view, and then back to the
    // top.
    content->anchoredPosition = {0, 5000};
    Idle();
    content->anchoredPosition = {0, 0};
    Idle();
    EXPECT_EQ(ShownIndices(), (std::vector<int>{0, 1, 2}));
    // Only as many copies as were ever in view at once: the template rows plus a few.
    int copies = 0;
    // Copies are recognised by a name that starts with the template's; the template itself is not
    // a child of the content.
    for (Transform* ch : content->children())
        if (ch->gameObject()->name().rfind("RowTemplate", 0) == 0) ++copies;
    // At most four rows were in view at any stop, so the limit leaves room for one spare.
    EXPECT_LE(copies, 5);
    // Row 20 is far below the view at the top of the list, so no cell view stands for it.
    EXPECT_EQ(scroller->GetCellViewAtDataIndex(20), nullptr);
}

}  // namespace
