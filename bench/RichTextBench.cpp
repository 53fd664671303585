// Rich text: parsing and laying out 500 chat lines of mixed mark-up (lines per second,
// next to placing the same strings as plain text items without parsing), and the chat
// window's paint per frame next to drawing the same strings directly through the font
// manager's font in the same run (counter "ratio"); wrapping one long text over the
// TrueType font, whose cost per byte must not grow with the text's length.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "BasicService.h"
#include "BenchPair.h"
#include "FrameCompare.h"
#include "Engine/Director.h"
#include "Engine/FileUtils.h"
#include "Engine/TtfText.h"
#include "Gl/GlContext.h"
#include "Gl/GlHeaders.h"
#include "ICanvas.h"
#include "IRenderSystem.h"
#include "SrcClient/WndSys/RichText/RichTextSupport.h"
#include "WndSystem.h"
#include "XChat.h"
#include "font/XFont.h"
#include "font/XFontMgr.h"
#include "resource/ResourceMgr.h"

namespace {

constexpr int kLines = 500;
const char* const kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Line k of the log: a coloured name, plain text, sometimes a link or a font change.
std::string ChatLine(int k) {
    std::string s = "#(color,^^" + std::to_string(80 + k % 170) + ",200,255^^)Player" + std::to_string(k % 37) +
                    ": #(color,restore)";
    if (k % 3 == 0) s += "have you seen #(link,the old tower,color=^^255,120,60^^,underline=1,userdata=t" +
                         std::to_string(k) + ") today?";
    else if (k % 3 == 1) s += "#(font,system,size=16)a longer message that has to wrap over the edge of the window#(font,restore)";
    else s += "ok";
    return s;
}

// The visible strings of a line, for the baseline.
std::vector<std::string> Strings(int k) {
    std::vector<std::string> v{"Player" + std::to_string(k % 37) + ": "};
    if (k % 3 == 0) v.insert(v.end(), {"have you seen ", "the old tower", " today?"});
    else if (k % 3 == 1) v.push_back("a longer message that has to wrap over the edge of the window");
    else v.push_back("ok");
    return v;
}

void BM_ParseAndLayoutVsPlainItems(benchmark::State& state) {
    boost::shared_ptr<ITTFont> font(new FixedFont);
    XTagParser::SetFontLookup([font](const std::string&) { return font; });
    XTagHandlerMgr::GetInstance()->Create();
    std::vector<std::string> markup, plain;
    for (int k = 0; k < kLines; ++k) {
        markup.push_back((k ? "#(br,1)" : "") + ChatLine(k));
        for (const std::string& s : Strings(k)) plain.push_back(s);
    }
    auto control = [&]() {
        boost::shared_ptr<XHtmlControl> h(new XHtmlControl());
        h->SetFont(font);
        h->SetWindowRect(XRect(0, 0, 360, 240));
        return h;
    };
    RunPair(
        state,
        [&]() {
            boost::shared_ptr<XHtmlControl> h = control();
            for (const std::string& s : plain) {
                XItemText* t = new XItemText();
                t->SetFont(font);
                t->SetText(s.c_str());
                h->AddItem(t, false, HA_LEFT, 2);
            }
        },
        [&]() {
            boost::shared_ptr<XHtmlControl> h = control();
            XTagParser parser;
            for (const std::string& m : markup) parser.Parse(m, h.get(), nullptr);
            if (h->GetLineCount() < kLines) state.SkipWithError("lines missing");
        });
    state.SetItemsProcessed(state.iterations() * kLines);
    XTagParser::SetFontLookup(nullptr);
}
BENCHMARK(BM_ParseAndLayoutVsPlainItems)->Apply(PairSetup);

struct GlSetup {
    engine::GlContext context;
    bool ok = false;
    std::string reason;
    TestProvider provider;
    boost::shared_ptr<ICanvas> canvas;

    GlSetup() {
        ok = context.Create(&reason);
        if (!ok) return;
        if (access(kFontFile, R_OK) != 0) {
            ok = false;
            reason = "no font file";
            return;
        }
        engine::GLView* view = engine::GLView::create("bench");
        view->setFrameSize(480, 320);
        view->setDesignResolutionSize(480, 320, engine::ResolutionPolicy::NoBorder);
        engine::Director::getInstance()->setOpenGLView(view);
        Java_com_tessel_lib_Helper_nativeSetScreenParams(nullptr, nullptr, 480, 320, 1.0f);
        IBasicService* hub = CreateBasicService(10, false, false);
        RSCreateContext ctx;
        ctx.basicService = hub;
        IRenderSystem* rs = XCreateRenderSystem(ctx);
        engine::SetStartupFontFile(kFontFile);
        ok = rs && XFontMgr::GetInstance()->Create();
        if (!ok) {
            reason = "no render system or font";
            return;
        }
        canvas = rs->CreateICanvas(480, 320);
        WndSystem::CreateWndSys(&provider);
        ok = !!canvas;
    }
    ~GlSetup() { WndSystem::CloseWndSys(); }
};

// A canvas that passes every call on and keeps the text and box draws it saw, so they can
// be replayed; `others` counts the calls of any other kind.
class RecordingCanvas : public ICanvas {
public:
    struct Call {
        bool text;
        ITTFont* font;
        int x, y;
        std::string chars;
        WPixel color, color2;
        XRect rect;  // the text's clip, or the box
        int alpha;
    };
    explicit RecordingCanvas(ICanvas* real) : m_real(real) {}
    std::vector<Call> calls;
    int others = 0;

    bool Create(int w, int h) override { return ++others, m_real->Create(w, h); }
    void Release() override { ++others; }
    bool BeginDraw(WPixel c) override { return m_real->BeginDraw(c); }
    bool BeginDrawNoClear() override { return m_real->BeginDrawNoClear(); }
    bool EndDraw() override { return m_real->EndDraw(); }
    int GetWidth() override { return m_real->GetWidth(); }
    int GetHeight() override { return m_real->GetHeight(); }
    bool Draw(int x, int y, IBitmap* b) override { return ++others, m_real->Draw(x, y, b); }
    bool Draw(int x, int y, int w, int h, IBitmap* b, int sx, int sy) override {
        return ++others, m_real->Draw(x, y, w, h, b, sx, sy);
    }
    bool DrawFullScreen(IBitmap* b, bool wrap, float offset) override {
        return ++others, m_real->DrawFullScreen(b, wrap, offset);
    }
    void Draw(int x, int y, const XRect& clip, IScale9Bitmap* b, XDrawCxt* cxt) override {
        ++others;
        m_real->Draw(x, y, clip, b, cxt);
    }
    bool Draw(IBitmap* b, int x, int y, XDrawCxt* cxt) override { return ++others, m_real->Draw(b, x, y, cxt); }
    bool Draw(IBitmap* b, int x, int y, int w, int h, int sx, int sy, XDrawCxt* cxt) override {
        return ++others, m_real->Draw(b, x, y, w, h, sx, sy, cxt);
    }
    bool DrawClipText(ITTFont* font, int x, int y, const char* text, WPixel color, const XRect& clip,
                      int alpha) override {
        return DrawClipTextEx(font, x, y, text, color, WPixel(66, 66, 66), clip, alpha);
    }
    bool DrawClipTextEx(ITTFont* font, int x, int y, const char* text, WPixel color, WPixel color2,
                        const XRect& clip, int alpha) override {
        calls.push_back({true, font, x, y, text ? text : "", color, color2, clip, alpha});
        return m_real->DrawClipTextEx(font, x, y, text, color, color2, clip, alpha);
    }
    bool Clear(WPixel c) override { return ++others, m_real->Clear(c); }
    bool DrawBox(const XRect& rect, WPixel color, unsigned long unused, int alpha) override {
        calls.push_back({false, nullptr, 0, 0, std::string(), color, color, rect, alpha});
        return m_real->DrawBox(rect, color, unused, alpha);
    }
    bool DrawLine(const XPoint& a, const XPoint& b, WPixel color, unsigned long unused, int alpha) override {
        return ++others, m_real->DrawLine(a, b, color, unused, alpha);
    }
    bool DrawString(ITTFont* font, int x, int y, const char* text, WPixel color, int alpha) override {
        return ++others, m_real->DrawString(font, x, y, text, color, alpha);
    }
    bool DrawStringEx(ITTFont* font, int x, int y, const char* text, WPixel color, WPixel color2,
                      int alpha) override {
        return ++others, m_real->DrawStringEx(font, x, y, text, color, color2, alpha);
    }
    boost::shared_ptr<IBitmap> GetBitmap() override { return m_real->GetBitmap(); }
    bool BindMask(const std::string& path) override { return ++others, m_real->BindMask(path); }
    bool DrawRectangle(const XRect& rect, WPixel color) override { return ++others, m_real->DrawRectangle(rect, color); }
    bool BeginDrawLighting(float x1, float y1, float x2, float y2, float unused) override {
        return ++others, m_real->BeginDrawLighting(x1, y1, x2, y2, unused);
    }
    bool SaveToFile(const std::string& path) override { return ++others, m_real->SaveToFile(path); }

private:
    ICanvas* m_real;
};

// Each iteration paints one frame both ways: the chat's lines, and the same visible
// strings (and the links' underlines) drawn directly through the canvas, replaying the
// text and box calls the chat made in a recorded paint. Each side answers the vertices it
// handed to GL, and before timing the two canvases must be equal.
void BM_ChatPaintVsDirectText(benchmark::State& state) {
    static GlSetup s;
    if (!s.ok) return state.SkipWithError(s.reason.c_str());
    XTagParser::SetFontLookup(nullptr);
    boost::shared_ptr<XChat> chat(new XChat());
    chat->SetWindowRect(XRect(0, 0, 480, 320));
    chat->OnCreated();
    XWindow* desktop = WndSystem::GetInstance()->GetGameDesktop();
    desktop->AddWindow(chat.get(), true);
    XTagParser parser;
    for (int k = 0; k < kLines; ++k) parser.Parse((k ? "#(br,1)" : "") + ChatLine(k), chat->GetHtmlControl(), nullptr);
    ICanvas* canvas = s.canvas.get();
    RecordingCanvas recorder(canvas);
    recorder.BeginDraw(WPixel(0, 0, 0));
    WndSystem::GetInstance()->RenderUI(&recorder);
    recorder.EndDraw();
    const std::vector<RecordingCanvas::Call>& calls = recorder.calls;
    size_t strings = 0;
    for (const RecordingCanvas::Call& c : calls) strings += c.text;
    auto direct = [&]() {
        return benchframe::DrawnOnCanvas(canvas, [&] {
            for (const RecordingCanvas::Call& c : calls) {
                if (c.text)
                    canvas->DrawClipTextEx(c.font, c.x, c.y, c.chars.c_str(), c.color, c.color2, c.rect, c.alpha);
                else
                    canvas->DrawBox(c.rect, c.color, 0, c.alpha);
            }
        });
    };
    auto chatPaint = [&]() {
        return benchframe::DrawnOnCanvas(canvas, [&] { WndSystem::GetInstance()->RenderUI(canvas); });
    };
    std::string wrong;
    if (recorder.others) wrong = std::to_string(recorder.others) + " draws of the chat are of a kind not replayed";
    if (wrong.empty()) {
        direct();
        const std::vector<uint8_t> floor = benchframe::ReadCanvas(canvas);
        chatPaint();
        wrong = benchframe::Compare(floor, benchframe::ReadCanvas(canvas), canvas->GetWidth(), canvas->GetHeight());
        if (!wrong.empty()) wrong = "the frames differ: " + wrong;
    }
    if (wrong.empty())
        RunPair(state, direct, chatPaint);
    else
        state.SkipWithError(wrong.c_str());
    state.counters["strings"] = double(strings);
    desktop->RemoveWindow(chat.get());
}
BENCHMARK(BM_ChatPaintVsDirectText)->Apply(PairSetup)->Unit(benchmark::kMillisecond);

// A long chat text of mixed words: ASCII, CJK and punctuation, as players type them.
std::string LongText(size_t bytes) {
    static const char* const kWords[] = {"hello ", "\xe4\xbd\xa0\xe5\xa5\xbd", "world, ", "the old tower ",
                                         "\xe6\x88\x98\xe6\x96\x97\xe5\xbc\x80\xe5\xa7\x8b\xef\xbc\x81",
                                         "12345 ", "gg ", "?! "};
    std::string s;
    s.reserve(bytes + 32);
    uint32_t r = 12345;
    while (s.size() < bytes) {
        r = r * 1103515245u + 12345u;
        s += kWords[(r >> 16) % 8];
    }
    while (s.size() > bytes) s.pop_back();
    while (!s.empty() && (uint8_t(s.back()) & 0xC0) == 0x80) s.pop_back();  // whole characters
    if (!s.empty() && uint8_t(s.back()) >= 0xC0) s.pop_back();
    return s;
}

boost::shared_ptr<ITTFont> RealFont() {
    static boost::shared_ptr<ITTFont> font;
    if (!font && access(kFontFile, R_OK) == 0) {
        boost::shared_ptr<XFont> f(new XFont());
        f->Create(kFontFile, 18, false, false, false, FONT_TYPE_SYSTEM);
        font = f;
    }
    return font;
}

// Lays a text out in a 480-wide control; answers the bytes its pieces hold (all of them
// when nothing is lost).
size_t Wrap(const boost::shared_ptr<ITTFont>& font, const std::string& text) {
    boost::shared_ptr<XHtmlControl> h(new XHtmlControl());
    h->SetFont(font);
    h->SetWindowRect(XRect(0, 0, 480, 320));
    XItemText* t = new XItemText();
    t->SetFont(font);
    t->SetText(text.c_str());
    h->AddItem(t, false, HA_LEFT, 2);
    size_t bytes = 0;
    for (int l = 0; l < h->GetLineCount(); ++l)
        for (int k = 0; k < h->GetLine(l)->GetItemCount(); ++k)
            if (auto* piece = dynamic_cast<XItemText*>(h->GetLine(l)->GetItem(k))) bytes += piece->GetCopyContent().size();
    return bytes;
}

// The cost per byte at 10 MB next to that at 128 KB: the baseline wraps 80 texts of
// 128 KB, the subject one text of 10 MB made of the same 80 (ratio >= 1/1.5 wanted).
void BM_Wrap10MBVs80Times128KB(benchmark::State& state) {
    boost::shared_ptr<ITTFont> font = RealFont();
    if (!font) return state.SkipWithError("no font file");
    const size_t small = 128 * 1024;
    const int parts = 80;
    const std::string piece = LongText(small);
    std::string big;
    for (int k = 0; k < parts; ++k) big += piece;
    bool same = true;
    RunPair(
        state,
        [&]() {
            size_t bytes = 0;
            for (int k = 0; k < parts; ++k) bytes += Wrap(font, piece);
            same = same && bytes == big.size();
        },
        [&]() { same = same && Wrap(font, big) == big.size(); });
    if (!same) state.SkipWithError("a layout lost bytes");
    state.counters["MB"] = double(big.size()) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(big.size()));
}
BENCHMARK(BM_Wrap10MBVs80Times128KB)->Apply(PairSetup)->Unit(benchmark::kMillisecond);

// Wrapping 1 MB next to measuring each of its characters once with the same font
// (ratio >= 0.2 wanted: the layout costs at most five such measures a character).
void BM_Wrap1MBVsMeasuringEachCharacter(benchmark::State& state) {
    boost::shared_ptr<ITTFont> font = RealFont();
    if (!font) return state.SkipWithError("no font file");
    const std::string text = LongText(1024 * 1024);
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) characters += (uint8_t(text[i]) & 0xC0) != 0x80;
    bool same = true;
    RunPair(
        state,
        [&]() {
            size_t measured = 0, at = 0;
            long width = 0;
            while (at < text.size()) {
                size_t n = 1;
                while (at + n < text.size() && (uint8_t(text[at + n]) & 0xC0) == 0x80) ++n;
                width += font->GetTextWidth(text.c_str() + at, long(n));
                at += n;
                ++measured;
            }
            benchmark::DoNotOptimize(width);
            same = same && measured == characters;
        },
        [&]() { same = same && Wrap(font, text) == text.size(); });
    if (!same) state.SkipWithError("the two sides did different work");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Wrap1MBVsMeasuringEachCharacter)->Apply(PairSetup)->Unit(benchmark::kMillisecond);

}  // namespace
