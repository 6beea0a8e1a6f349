// The window's layout table, by the rules both windows rely on: each name once and at its
// place, each control inside its area and a listed control inside its group box, each caption
// on a tab just before the box it names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/form/FormLayout.h"

namespace {

using tesmadil::ControlArea;
using tesmadil::ControlKind;
using tesmadil::ControlLayout;
using tesmadil::LayoutRect;
namespace formLayout = tesmadil::formLayout;

bool inside(const LayoutRect& inner, const LayoutRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

TEST(FormLayout, EachControlIsFoundByItsNameOnce) {
    std::set<std::string> ids;
    for (const ControlLayout& entry : formLayout::controls()) {
        EXPECT_EQ(&formLayout::control(entry.name), &entry) << entry.id;
        EXPECT_FALSE(entry.id.empty());
        EXPECT_TRUE(ids.insert(std::string(entry.id)).second) << entry.id << " twice";
    }
    EXPECT_EQ(ids.size(), tesmadil::kControlCount);
}

TEST(FormLayout, EachControlLiesInsideItsAreaAndItsGroupBox) {
    const auto& window = formLayout::window();
    const LayoutRect client{0, 0, window.clientWidth, window.clientHeight};
    const LayoutRect& tabs = formLayout::control(tesmadil::ControlName::PageControl1).rect;
    const LayoutRect page{0, 0, tabs.width, tabs.height};
    for (const ControlLayout& entry : formLayout::controls()) {
        SCOPED_TRACE(std::string(entry.id));
        EXPECT_TRUE(inside(entry.rect, entry.area == ControlArea::Window ? client : page));
        if (!entry.group) continue;
        const ControlLayout& group = formLayout::control(*entry.group);
        EXPECT_EQ(group.kind, ControlKind::Group);
        EXPECT_EQ(group.area, entry.area);
        EXPECT_TRUE(inside(entry.rect, group.rect));
    }
}

// Screen readers name a box by the caption just ahead of it, and the Win32 window makes its
// controls in the table's order.
TEST(FormLayout, EachCaptionOnATabComesJustBeforeItsBox) {
    const auto controls = formLayout::controls();
    int captions = 0;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind != ControlKind::Label || controls[i].area == ControlArea::Window)
            continue;
        ++captions;
        ASSERT_LT(i + 1, controls.size());
        const ControlLayout& next = controls[i + 1];
        EXPECT_TRUE(next.kind == ControlKind::Memo || next.kind == ControlKind::Field)
            << controls[i].id;
        EXPECT_EQ(next.area, controls[i].area) << controls[i].id;
    }
    EXPECT_EQ(captions, 5);
}

}  // namespace
