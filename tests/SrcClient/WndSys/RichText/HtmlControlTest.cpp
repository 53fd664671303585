/*
 * Feeds items and markup to an HTML control and checks how it breaks them into lines, aligns and
 * scrolls them, deletes lines and passes mouse events on. Layouts are compared as text: one
 * bracket per line, with each item's text, colour and a mark for pieces of a split item. A text
 * too long for its line is cut into pieces, while the whole item is kept in a separate list that
 * the pieces refer to by index. Wrapping, deletion and link handling all depend on that index
 * staying right. The numbers come from a font 8 wide and 16 high.
 */
#include "RichTextSupport.h"
#include "XScrollBar.h"
#include "support/ScriptTestHost.h"

namespace {

class HtmlControlTest : public RichTextTest {
protected:
    // A control 200 wide with margin 2 and a bar whose track tile is 20 wide: room 176, 22 characters.
    void WithBar(int height = 100) {
        html = MakeControl(XRect(0, 0, 200, height));
        bar.reset(new XScrollBar());
        Bar()->SetStyle(XScrollBar::STYLE_VERT);
        // The bar's width is taken off the room for text, so it is set before the bar is attached.
        // The room is 200 - 2 * 2 - 20 = 176, and 176 / 8 gives 22 characters.
        Bar()->GetContext().trackTile = XSize(20, 20);
        html->SetMargin(2);
        Bar()->SetScrollRange(0, 0, false);
        Bar()->SetScrollPos(0, true);
        html->SetVScrollBar(static_cast<XScrollBar*>(bar.get()));
    }
    XScrollBar* Bar() { return static_cast<XScrollBar*>(bar.get()); }
    std::string Parents() {
        std::string out;
        for (int l = 0; l < html->GetLineCount(); ++l)
            for (int k = 0; k < html->GetLine(l)->GetItemCount(); ++k)
                out += std::to_string(html->GetLine(l)->GetItem(k)->GetParent()) + " ";
        return out;
    }
    XWindowPtr bar;
};

TEST_F(HtmlControlTest, LongTextWrapsIntoExactPiecesSharingOneParent) {
    WithBar();
    const std::string text(50, 'x');
    EXPECT_TRUE(html->AddItem(NewText(text), false, HA_LEFT, 2));
    // The mark after the tilde tells a piece's place in the split text: 2 for the first, 3 for a
    // middle one and 1 for the last. Here 50 = 22 + 22 + 6.
    EXPECT_EQ("[\"" + std::string(22, 'x') + "\"/000000~2] [\"" + std::string(22, 'x') + "\"/000000~3] [\"xxxxxx\"/000000~1]",
              Dump(*html));
    EXPECT_EQ("0 0 0 ", Parents());
    ASSERT_EQ(1, html->GetSplitItemCount());
    // The uncut item stays in the split list at index 0, the parent number that all three pieces
    // carry.
    EXPECT_EQ(text, static_cast<XItemText*>(html->GetSplitItem(0))->GetText());
    EXPECT_EQ(16, html->GetLine(0)->GetHeight());
    // Each line takes its height of 16 plus 2 of spacing, so offsets grow by 18 and three lines
    // make 54.
    EXPECT_EQ(18, html->GetLine(1)->GetOffsetY());
    EXPECT_EQ(36, html->GetLine(2)->GetOffsetY());
    EXPECT_EQ(54, html->GetContentHeight());

    // Link texts split the same way; each piece keeps the link's colours.
    WithBar();
    Parse("abcd#(color,^^9,9,9^^)" + std::string(30, 'y'));
    // The second text first fills the 22 - 4 = 18 characters left beside "abcd" and carries the
    // other 12 to a new line.
    EXPECT_EQ("[\"abcd\"/ffffff \"" + std::string(18, 'y') + "\"/090909~2] [\"" + std::string(12, 'y') + "\"/090909~1]",
              Dump(*html));
}

TEST_F(HtmlControlTest, PiecesOfALongTextHoldOnlyTheirOwnBytes) {
    // Counts the bytes the layout hands to the font.
    struct CountingFont : FixedFont {
        CountingFont() : FixedFont(8, 16, FONT_TYPE_SYSTEM, true) {}
        // This overload gets no length, so it counts everything up to the terminator. Passing the
        // uncut rest of the text here would show in the total at once.
        long GetLength(const char* text) override {
            measured += std::strlen(text);
            return FixedFont::GetLength(text);
        }
        long GetTextWidth(const char* text, long length) override {
            measured += size_t(length);
            return FixedFont::GetTextWidth(text, length);
        }
        void GetPrefixWidths(const char* text, long length, std::vector<int>& widths) override {
            measured += size_t(length);
            FixedFont::GetPrefixWidths(text, long(length), widths);
        }
        size_t measured = 0;
    };
    // 64 KB of text in lines of 22 characters: about 3,000 pieces.
    WithBar(100);
    const std::string text(64 * 1024, 'x');
    auto counting = boost::make_shared<CountingFont>();
    // AddItem takes the item over, whether it accepts or refuses it, so the test doesn't delete
    // it.
    XItemText* item = new XItemText();
    item->SetFont(counting);
    item->SetText(text.c_str());
    ASSERT_TRUE(html->AddItem(item, false, HA_LEFT, 2));
    // Each line measures its own characters, not the rest of the text after it.
    EXPECT_LT(counting->measured, 20 * text.size());
    size_t bytes = 0, held = 0;
    for (int l = 0; l < html->GetLineCount(); ++l) {
        XLine* line = html->GetLine(l);
        for (int k = 0; k < line->GetItemCount(); ++k) {
            const std::string& piece = static_cast<XItemText*>(line->GetItem(k))->GetText();
            // Sizes must add up to the full text, which rules out lost or doubled characters.
            // Capacities show memory really held, which a size can't reveal.
            bytes += piece.size();
            held += piece.capacity();
        }
    }
    EXPECT_EQ(text.size(), bytes);
    // Each piece keeps a buffer of its own size (plus the allocator's rounding), not the
    // rest of the text it was cut from.
    EXPECT_LT(held, 3 * text.size());
    EXPECT_EQ(text, static_cast<XItemText*>(html->GetSplitItem(0))->GetText());
}

TEST_F(HtmlControlTest, WrappingEndsWhenOneCharacterIsWiderThanTheRoom) {
    boost::shared_ptr<ITTFont> big(new FixedFont(30, 16, FONT_TYPE_SYSTEM, true));
    // The room is 20 and one character needs 30, so no cut would ever fit. The layout has to
    // accept the text whole; moving on to a fresh line again and again would never end.
    html = MakeControl(XRect(0, 0, 20, 100));
    XItemText* w = new XItemText();
    w->SetFont(big);
    w->SetText("WW");
    EXPECT_TRUE(html->AddItem(w, false, HA_LEFT, 2));
    EXPECT_EQ("[\"WW\"/000000]", Dump(*html));  // whole, on its fresh line

    html = MakeControl(XRect(0, 0, 20, 100));
    html->AddItem(NewText("a"), false, HA_LEFT, 2);
    w = new XItemText();
    w->SetFont(big);
    w->SetText("WW");
    EXPECT_TRUE(html->AddItem(w, false, HA_LEFT, 2));
    // The occupied line is left first, and the text is then placed uncut on the new one. No piece
    // is made, so the split list stays empty.
    EXPECT_EQ("[\"a\"/000000] [\"WW\"/000000]", Dump(*html));
    EXPECT_EQ(0, html->GetSplitItemCount());

}

TEST_F(HtmlControlTest, RefusedItemsAreReleased) {
    WithBar();
    EXPECT_FALSE(html->AddItem(nullptr, false, HA_LEFT, 2));
    EXPECT_FALSE(html->AddItem(new SizedItem(300, 10), false, HA_LEFT, 2));  // first item, too wide
    EXPECT_EQ(0, html->GetLineCount());
    // The counter of live items shows that a refused item is deleted by the control, since the
    // caller gave it away.
    EXPECT_EQ(0, SizedItem::alive);

    EXPECT_TRUE(html->AddItem(new SizedItem(100, 10), false, HA_LEFT, 2));
    EXPECT_TRUE(html->AddItem(new SizedItem(300, 10), false, HA_LEFT, 2));  // after others: a line of its own
    EXPECT_EQ("[?] [?]", Dump(*html));
    // An item 76 wide would fit exactly beside the first one, 100 + 76 = 176. Items join the last
    // line only, though, and that one holds the 300 wide item.
    EXPECT_TRUE(html->AddItem(new SizedItem(76, 10), false, HA_LEFT, 2));  // no room left beside the wide one
    EXPECT_EQ("[?] [?] [?]", Dump(*html));

    // A br line takes a wide picture on a new line of its own.
    Parse("#(br,1)");
    EXPECT_TRUE(html->AddItem(new SizedItem(300, 10), false, HA_LEFT, 2));
    EXPECT_EQ("[?] [?] [?] [] [?]", Dump(*html));

    boost::shared_ptr<XHtmlControl> narrow = MakeControl(XRect(0, 0, 10, 100));  // narrower than the font
    EXPECT_FALSE(narrow->AddItem(new SizedItem(1, 1), false, HA_LEFT, 2));
    html.reset();
    narrow.reset();
    // Accepted items belong to the control and go with it, so the count falls to 0 once both
    // controls are released.
    EXPECT_EQ(0, SizedItem::alive);
}

TEST_F(HtmlControlTest, LinesAlignAgainstTheContentWidth) {
    struct Case {
        AlignStyle_X align;
        // Four characters are 32 wide in a room of 200: centred at (200 - 32) / 2 = 84 and
        // right-aligned at 200 - 32 = 168.
        int x;
    } cases[] = {{ASX_LEFT, 0}, {ASX_CENTER, 84}, {ASX_RIGHT, 168}};
    for (const Case& c : cases) {
        html = MakeControl(XRect(0, 0, 200, 100));
        html->SetAlign(c.align, ASY_TOP);
        html->Clear();
        Parse("abcd");
        EXPECT_EQ(c.x, html->GetAlignOffset(html->GetLine(0)));
        TextCanvas canvas;
        XRect paint(0, 0, 1024, 768);
        html->OnDraw(&canvas, paint);
        ASSERT_EQ(1u, canvas.draws.size());
        EXPECT_EQ(0u, canvas.draws[0].find("text 'abcd' " + std::to_string(c.x) + ",0")) << canvas.draws[0];
        // An item covers its left edge but not its right one, so offset 31 still hits and 32
        // misses.
        EXPECT_EQ(0, html->GetItemByOffset(0, c.x + 31));
        EXPECT_EQ(-1, html->GetItemByOffset(0, c.x + 32));
    }
    // After deleting lines the widest remaining line is the measure.
    html = MakeControl(XRect(0, 0, 200, 100));
    html->SetAlign(ASX_RIGHT, ASY_TOP);
    Parse("abcdefghij#(br,1)ab");
    // The argument is a number of lines to drop from the top, not an index, so 0 does nothing and
    // 1 removes the ten-character line. The line "ab" is then the widest at 16, which leaves no
    // room to shift it.
    html->DeleteLines(0);
    html->DeleteLines(1);
    EXPECT_EQ(16, html->GetContentWidth());
    EXPECT_EQ(0, html->GetAlignOffset(html->GetLine(0)));

    // Without auto wrap nothing splits and the content grows to the widest line.
    html = MakeControl(XRect(0, 0, 100, 100));
    html->SetAutoWrap(false);
    Parse(std::string(30, 'z'));
    EXPECT_EQ(1, html->GetLineCount());
    EXPECT_EQ(240, html->GetContentWidth());
}

TEST_F(HtmlControlTest, AutoScrollShowsTheBottom) {
    for (bool autoScroll : {true, false}) {
        WithBar(40);  // inner height 36
        html->SetAutoScroll(autoScroll);
        Parse("a#(br,1)b#(br,1)c");
        EXPECT_EQ(54, html->GetContentHeight());
        EXPECT_EQ(54, Bar()->GetMaxRange());
        // The position is negative when scrolled down: the inner height of 36 less the content of
        // 54 gives -18, the bottom.
        EXPECT_EQ(autoScroll ? -18 : 0, Bar()->GetScrollPos()) << autoScroll;
    }
    // The last turn of the loop left automatic scrolling off, so reaching the bottom here is due
    // to the resize alone.
    html->SetWindowRect(XRect(0, 0, 200, 40));  // a resize shows the bottom anyway
    EXPECT_EQ(-18, Bar()->GetScrollPos());
    // Shown first, so that the check after Clear proves the bar was hidden by it.
    Bar()->SetVisible(true);
    html->Clear();
    EXPECT_EQ(0, Bar()->GetScrollPos());
    EXPECT_FALSE(Bar()->IsVisible());
    EXPECT_EQ(0, html->GetLineCount());
}

TEST_F(HtmlControlTest, DeletingLinesThroughASplitItemRenumbersTheRest) {
    WithBar();
    html->AddItem(NewText(std::string(30, 'a')), false, HA_LEFT, 2);  // 22 + 8
    // The first 14 characters fill up the line begun by the eight a's, so one line holds pieces of
    // two different texts.
    html->AddItem(NewText(std::string(50, 'b')), false, HA_LEFT, 2);  // 14 + 22 + 14
    ASSERT_EQ("[\"" + std::string(22, 'a') + "\"/000000~2] [\"aaaaaaaa\"/000000~1 \"" + std::string(14, 'b') +
                  "\"/000000~2] [\"" + std::string(22, 'b') + "\"/000000~3] [\"" + std::string(14, 'b') + "\"/000000~1]",
              Dump(*html));
    EXPECT_EQ("0 0 1 1 1 ", Parents());

    html->DeleteLines(0);
    EXPECT_EQ(4, html->GetLineCount());
    html->DeleteLines(2);
    // Deleting two lines removes all of the first text but only the first piece of the second. The
    // former middle piece is now marked as the first, 3 becoming 2.
    EXPECT_EQ("[\"" + std::string(22, 'b') + "\"/000000~2] [\"" + std::string(14, 'b') + "\"/000000~1]", Dump(*html));
    // The first whole text left the split list with its last piece, so the parent index of the
    // remaining pieces falls from 1 to 0. A stale index would point past the end of the list.
    EXPECT_EQ("0 0 ", Parents());
    ASSERT_EQ(1, html->GetSplitItemCount());
    // The whole text is kept uncut although its first 14 characters are no longer on a line.
    EXPECT_EQ(std::string(50, 'b'), static_cast<XItemText*>(html->GetSplitItem(0))->GetText());
    EXPECT_EQ(0, html->GetLine(0)->GetOffsetY());
    EXPECT_EQ(18, html->GetLine(1)->GetOffsetY());
    EXPECT_EQ(36, html->GetContentHeight());

    html->DeleteLines(html->GetLineCount());
    EXPECT_EQ(0, html->GetLineCount());
    EXPECT_EQ(0, html->GetSplitItemCount());
}

TEST_F(HtmlControlTest, PressHoversAndReleaseActsOnTheHoveredItem) {
    std::vector<std::string> log;
    html->AddItem(new SizedItem(50, 16, &log, "a"), false, HA_LEFT, 2);
    html->AddItem(new SizedItem(50, 16, &log, "b"), false, HA_LEFT, 2);
    // The press does the hit test: it makes the item under the mouse the hovered one before
    // passing the press on, so "enter" comes ahead of "down".
    EXPECT_EQ(0, html->OnMouseDown(1, 0, XPoint(10, 5)));
    EXPECT_EQ((std::vector<std::string>{"a enter", "a down"}), log);
    log.clear();
    // The release goes to the item hovered since the press, even from a point far outside the
    // control.
    EXPECT_EQ(0, html->OnMouseUp(1, 0, XPoint(500, 500)));  // no hit test of its own
    EXPECT_EQ((std::vector<std::string>{"a up"}), log);
    log.clear();
    html->OnMouseMove(0, 0, XPoint(60, 5));  // moves do not change the hover
    EXPECT_TRUE(log.empty());
    html->SetClickThrough(true);
    // With click-through on, the press returns 7 where it returned 0 before. The old item gets its
    // exit before the new one is entered.
    EXPECT_EQ(7, html->OnMouseDown(1, 0, XPoint(60, 5)));
    EXPECT_EQ((std::vector<std::string>{"a exit", "b enter", "b down"}), log);
    log.clear();
    html->OnMouseExit();
    EXPECT_EQ((std::vector<std::string>{"b exit"}), log);
    EXPECT_EQ(-1, html->GetHoverLine());

    // With click-through, a release on plain text passes; without, the control takes it.
    html = MakeControl(XRect(0, 0, 200, 100));
    Parse("plain");
    html->OnMouseDown(1, 0, XPoint(3, 3));
    html->SetClickThrough(true);
    // A result of -1 tells the caller that the event was not taken and may go on to what lies
    // beneath.
    EXPECT_EQ(-1, html->OnMouseUp(1, 0, XPoint(3, 3)));
    html->SetClickThrough(false);
    EXPECT_EQ(0, html->OnMouseUp(1, 0, XPoint(3, 3)));
}

TEST_F(HtmlControlTest, EveryPieceOfASplitLinkActsAsOne) {
    WithBar();
    XItemLinkText* link = new XItemLinkText();
    link->SetFont(font);
    link->SetText(std::string(50, 'k').c_str());
    link->SetRolloverColor(WPixel(0, 255, 0));
    link->SetNotVisitedColor(WPixel(0, 0, 255));
    link->SetVisitedColor(WPixel(255, 0, 0));
    link->SetTextColor(WPixel(0, 0, 255));
    ASSERT_TRUE(html->AddItem(link, false, HA_LEFT, 2));
    ASSERT_EQ(3, html->GetLineCount());
    // Each line holds a single piece of the link, so item 0 of a line is that line's piece.
    auto piece = [&](int l) { return static_cast<XItemLinkText*>(html->GetLine(l)->GetItem(0)); };

    // The y adds the margin of 2, one line of 18 and 3 pixels into the second line.
    html->OnMouseDown(1, 0, XPoint(10, 2 + 18 + 3));  // the middle piece
    for (int l = 0; l < 3; ++l) EXPECT_EQ("00ff00", Hex(piece(l)->GetTextColor())) << l;
    html->OnMouseUp(1, 0, XPoint(10, 23));
    for (int l = 0; l < 3; ++l) EXPECT_TRUE(piece(l)->IsVisited()) << l;
    // The visited state goes to the whole item in the split list as well as to the pieces on the
    // lines.
    auto* whole = static_cast<XItemLinkText*>(html->GetSplitItem(0));
    EXPECT_TRUE(whole->IsVisited());

    // A press on empty space ends the hover. The pieces then take the visited colour, red, and not
    // the blue they started with.
    html->OnMouseDown(1, 0, XPoint(190, 90));  // away from every item
    for (int l = 0; l < 3; ++l) EXPECT_EQ("ff0000", Hex(piece(l)->GetTextColor())) << l;
}

class LinkListener : public IXPageModelController {
public:
    // The pointers are kept for counting; the items themselves stay with the control.
    bool OnItemClicked(XItemEx* g) override {
        clicked.push_back(g);
        return true;
    }
    std::vector<XItemEx*> clicked;
};

TEST_F(HtmlControlTest, LinkAndImageClicksReachTheScripts) {
    ScriptTestHost host;
    host.RecordKeys({"OnClickLinkItem"});
    ASSERT_TRUE(host.Start());
    TestProvider provider;
    // Clicks reach the scripts through the global provider, so the test puts its own in place and
    // keeps the old one to restore.
    provider.script = &host.Host();
    IWndSystemServiceProvider* saved = g_pwsProvider;
    g_pwsProvider = &provider;

    LinkListener listener;
    XTagParser parser;
    parser.Parse("#(link,go,userdata=^^quest,7^^)#(link,silent)#(linkimage,none.png,userdata=img)#(linkimage,none.png)",
                 html.get(), &listener);
    XLine* line = html->GetLine(0);
    ASSERT_EQ(4, line->GetItemCount());
    // The picture is not loaded, so the items lie over each other: route to each directly.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(0, line->GetItem(k)->OnMouseUp(1, 0, XPoint()));
    // Only items with userdata call the script. The ^^ marks keep the comma inside one value, so
    // 'quest,7' arrives as a single argument.
    EXPECT_EQ((std::vector<std::string>{"('OnClickLinkItem', 'quest,7')", "('OnClickLinkItem', 'img')"}), host.Calls());
    EXPECT_EQ(2u, listener.clicked.size());  // the group without userdata still tells its listener

    // Through the control: press and release on the first link.
    host.ClearCalls();
    html->OnMouseDown(1, 0, XPoint(3, 3));
    html->OnMouseUp(1, 0, XPoint(3, 3));
    EXPECT_EQ((std::vector<std::string>{"('OnClickLinkItem', 'quest,7')"}), host.Calls());

    // The provider is a local of this test, so the global must not keep pointing at it after the
    // end.
    g_pwsProvider = saved;
}

}  // namespace
