/*
 * Checks how a form keeps named preview models: adding, replacing and deleting them, passing
 * operations on to the one named, and drawing them when the form paints. The models write what
 * they are told into one string log owned by the provider's display, and the tests compare that
 * log with expected lines. Paint() empties the log first, so its result belongs to a single paint.
 * Errors go to a separate trace, which tells a refused operation from one that reached a model.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "XMainWnd.h"

namespace {

// A visible form at (10, 20) over a provider whose display manager makes logging models.
class FormModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = WndSystem::CreateWndSys(&provider);
        form.reset(new XMainWnd("", PyObjectPtr()));
        // The name "Bag" given here comes back in the log as "wnd Bag" when a model is added.
        ASSERT_TRUE(form->Create(desktop, book.Make("Bag", {{"rect", "10,20,100,80"}}), 3));
        desktop->AddWindow(form.get(), false);
        form->SetVisible(true);
    }
    // The form leaves the desktop and is destroyed while the window system still exists; the raw
    // desktop pointer must not be used after CloseWndSys().
    void TearDown() override {
        if (form) desktop->RemoveWindow(form.get());
        form.reset();
        WndSystem::CloseWndSys();
    }
    std::vector<std::string>& Log() { return provider.display.log; }
    std::vector<std::string> Paint() {
        Log().clear();
        ListCanvas canvas;
        XRect clip(0, 0, 800, 600);
        form->OnPaint(&canvas, &clip);
        return Log();
    }

    RecordingTrace trace;
    PreviewProvider provider;
    XDesktop* desktop = nullptr;
    DescBook book;
    boost::shared_ptr<XMainWnd> form;
};

}  // namespace

TEST_F(FormModelTest, AddedModelIsNamedOwnedPlacedAndDrawnAfterTheForm) {
    ASSERT_TRUE(form->AddFormMode("hero", "walker01", XPoint(30, 40), 1.5f));
    // Adding logs no position; the point first shows up in the draw line.
    EXPECT_EQ((std::vector<std::string>{"name hero", "wnd Bag", "scale 1.500000"}), Log());
    // The point is drawn as passed: the form's origin (10, 20) is not added, which would give
    // 40,60.
    EXPECT_EQ(Paint(), (std::vector<std::string>{"draw 30,40 4"}));

    form->SetFormModelPos("hero", XPoint(5, 6));
    EXPECT_EQ(Paint(), (std::vector<std::string>{"draw 5,6 4"}));

    form->SetVisible(false);
    EXPECT_TRUE(Paint().empty()) << "a hidden form draws no model";
}

TEST_F(FormModelTest, OperationsReachTheNamedModel) {
    ASSERT_TRUE(form->AddFormMode("hero", "walker01", XPoint(0, 0), 1.0f));
    // Drops the three lines logged by the add, so that only the operations below are compared.
    Log().clear();
    WPixel red(255, 0, 0);
    form->SetFormModelAction("hero", enCreatureAction(3), true);
    form->SetFormModelDir("hero", enCreatureDir(4));
    form->AddFormModelEffect("hero", "glow", 1, -1.0f, 0);
    form->RemoveFormModelEffect("hero", "glow");
    form->RemoveFormModelAllEffect("hero");
    form->ChangeFormModelPartColor("hero", enCreaturePart(1), red);
    form->ChangeFormModelPartRes("hero", enCreaturePart(2), "helmet");
    // One line per call in call order, so a call that was lost, doubled or sent twice would change
    // the vector.
    EXPECT_EQ((std::vector<std::string>{"action 3 loop", "dir 4", "effect+ glow", "effect- glow", "effects-",
                                        "colour 1", "module 2 helmet"}),
              Log());
}

TEST_F(FormModelTest, SameNameReplacesAndUnknownNamesAreTracedPerOperation) {
    ASSERT_TRUE(form->AddFormMode("hero", "walker01", XPoint(1, 1), 1.0f));
    // Holding a reference keeps the first model alive, so the second cannot be allocated at the
    // same address and the inequality below is meaningful.
    boost::shared_ptr<ICreaturePreview> first = form->GetFormModel("hero");
    ASSERT_TRUE(form->AddFormMode("hero", "guard01", XPoint(2, 2), 1.0f));
    EXPECT_EQ(1u, form->GetFormModelCount());
    EXPECT_NE(first, form->GetFormModel("hero"));
    EXPECT_EQ(Paint(), (std::vector<std::string>{"draw 2,2 4"}));

    // Taken before the failing add, since replacing "hero" may itself have traced something.
    const size_t lines = trace.lines.size();
    EXPECT_FALSE(form->AddFormMode("ghost", "missing", XPoint(0, 0), 1.0f));
    EXPECT_EQ(1u, form->GetFormModelCount());
    EXPECT_EQ(lines, trace.lines.size()) << "a model the display manager cannot make is not traced";

    WPixel c;
    // Each entry pairs an operation with the function name its error must carry. The trace is not
    // cleared between cases, so that name is what ties an error to its case, while the empty log
    // shows that "hero" was not touched instead.
    const struct {
        const char* op;
        std::function<void()> call;
    } cases[] = {
        {"DeleteFormMode", [&] { EXPECT_FALSE(form->DeleteFormMode("nobody")); }},
        {"SetFormModelAction", [&] { form->SetFormModelAction("nobody", enCreatureAction(1), false); }},
        {"SetFormModelDir", [&] { form->SetFormModelDir("nobody", enCreatureDir(1)); }},
        {"SetFormModelPos", [&] { form->SetFormModelPos("nobody", XPoint(9, 9)); }},
        {"AddFormModelEffect", [&] { form->AddFormModelEffect("nobody", "e", 1, 1.0f, 0); }},
        {"RemoveFormModelEffect", [&] { form->RemoveFormModelEffect("nobody", "e"); }},
        {"RemoveFormModelAllEffect", [&] { form->RemoveFormModelAllEffect("nobody"); }},
        {"ChangeFormModelPartColor", [&] { form->ChangeFormModelPartColor("nobody", enCreaturePart(0), c); }},
        {"ChangeFormModelPartRes", [&] { form->ChangeFormModelPartRes("nobody", enCreaturePart(0), "r"); }},
    };
    for (const auto& k : cases) {
        Log().clear();
        k.call();
        EXPECT_TRUE(trace.Has(TL_ERROR, std::string("can't find model object! nobody invalid! function: ") + k.op))
            << k.op;
        EXPECT_TRUE(Log().empty()) << k.op;
    }
    // Still 2,2 and not 9,9: the position set for "nobody" did not move the model that exists.
    EXPECT_EQ(Paint(), (std::vector<std::string>{"draw 2,2 4"}));

    EXPECT_TRUE(form->DeleteFormMode("hero"));
    EXPECT_EQ(0u, form->GetFormModelCount());
    EXPECT_TRUE(Paint().empty());
}
