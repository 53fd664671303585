#pragma once
// The reader of the object-script text format and its string helpers.
#include <cstdint>
#include <string>
#include <string_view>

#include "FileSystem/IFileStream.h"

class ResScript;
class ResObject;
class ScriptText;

// 1-based position of the first c at or after index from; 0 when there is none.
int _find_char(std::string& s, char c, int from);
// Each changes s in place and answers its characters; counts are clamped to the text.
const char* _erase_left(std::string& s, int n);
const char* _left(std::string& s, int n);
const char* _mid_len(std::string& s, int from, int len);
const char* _mid(std::string& s, int from, int to);

enum enResLineType {
    RLT_UNPARSABLE = 0,
    RLT_BLANK = 1,
    RLT_COMMENT = 2,
    RLT_OPEN = 3,
    RLT_CLOSE = 4,
    RLT_HEADER = 5,
    RLT_PROPERTY = 6,
};

class CResDecoder {
public:
    CResDecoder(ResScript* script, ResObject* root);
    virtual ~CResDecoder();

    bool ParseFile(IFileStreamPtr stream, bool autoId);

    // The next line with its line break, or null at the end of the text.
    const char* GetStringLine(std::string& line);
    static int GetLineType(const std::string& line);
    unsigned char ParseToBuffer(bool autoId);

private:
    void FreeBuffer();
    // The next line with its line break, as a piece of the window (good until the next
    // call); false at the end.
    bool NextLine(std::string_view& line);
    // Moves the unread bytes to the front of the window and reads more after them (the
    // window grows when they fill it); at the end of the stream adds the closing "\r\n".
    // False when there is no memory.
    bool Refill();
    // NextLine within the bytes read; false when the line may go on past them.
    bool FindLine(std::string_view& line);

    ResScript* m_script;
    ScriptText* m_text;  // the texts the objects keep
    IFileStreamPtr m_stream;
    uint64_t m_unread = 0;  // bytes of the stream still to read
    bool m_streamDone = true;
    bool m_failed = false;  // the window could not grow
    char* m_buffer;  // the window
    size_t m_capacity = 0;
    char* m_cursor;
    char* m_end;
    // Of the line NextLine gave last: where its first '=' is (npos: none), and whether it
    // holds a zero byte.
    size_t m_lineEqual = std::string_view::npos;
    bool m_lineZero = false;
};
