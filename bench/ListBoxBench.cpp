// A list box of 10,000 rows scrolled one page per frame, next to the same list with 100
// rows in the same run: only the visible rows should cost (counter "ratio" near 1).
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchPair.h"
#include "SrcClient/WndSys/WndTestSupport.h"
#include "XListBox.h"
#include "XScrollBar.h"

namespace {

struct ScrolledList {
    boost::shared_ptr<XListBox> list;
    DescBook book;
    int page = 0;

    ScrolledList(XDesktop* desktop, int rows) : list(new XListBox()) {
        list->Create(desktop, book.Make("List", {{"rect", "0,0,200,300"}, {"with_v_scroll", "1"}}), 1);
        list->SetColCount(2);
        list->SetLineHeight(20);
        list->SetColWight(100);
        for (int r = 0; r < rows; ++r) {
            list->AddRow();
            for (int c = 0; c < 2; ++c) {
                tagDrawTextInfo t;
                t.colour = WPixel(255, 255, 255);
                t.text = "row " + std::to_string(r);
                t.x = 50;
                t.y = 4;
                list->AddItemText(r, c, t);
            }
        }
    }
    // One frame: the next page, then a paint; the draws it recorded.
    size_t Frame(RecordingCanvas& canvas) {
        const int pages = int(list->GetRowCount()) * 20 / 300;
        page = pages > 0 ? (page + 1) % pages : 0;
        list->GetVScrollBar()->SetScrollPos(-page * 300, false);
        canvas.draws.clear();  // each frame records afresh
        list->OnPaint(&canvas, nullptr);
        return canvas.draws.size();
    }
};

void BM_ListBoxPagePaint(benchmark::State& state) {
    WndSysFixture sys;
    ScrolledList small(sys.desktop, 100), large(sys.desktop, 10000);
    RecordingCanvas canvas;
    RunPair(state, [&] { return small.Frame(canvas); }, [&] { return large.Frame(canvas); });
}
BENCHMARK(BM_ListBoxPagePaint)->Apply(PairSetup);

}  // namespace
