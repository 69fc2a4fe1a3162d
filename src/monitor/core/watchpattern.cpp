#include "monitor/core/watchpattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

namespace monitor {

struct WatchPattern::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    pcre2_match_data* data = nullptr;
    bool jit = false;
    ~Compiled() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
        pcre2_code_free(code);
    }
};

WatchPattern::WatchPattern() = default;
WatchPattern::~WatchPattern() = default;
WatchPattern::WatchPattern(WatchPattern&&) noexcept = default;
WatchPattern& WatchPattern::operator=(WatchPattern&&) noexcept = default;

QString WatchPattern::compile(QByteArrayView pattern) {
    compiled_.reset();
    auto c = std::make_unique<Compiled>();
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    // A frame's lines end in CR, LF or CR LF: ^ and $ stand at each of them.
    pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    c->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data() ? pattern.data() : ""),
                      PCRE2_SIZE(pattern.size()),
                      PCRE2_MULTILINE | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP, &error, &offset, cc);
    pcre2_compile_context_free(cc);
    if (!c->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        return QStringLiteral("%1 at offset %2")
            .arg(QString::fromLatin1(reinterpret_cast<const char*>(message)))
            .arg(qulonglong(offset));
    }
    // Without the JIT (a platform it does not serve) the interpreter runs,
    // under the same limits.
    c->jit = pcre2_jit_compile(c->code, PCRE2_JIT_COMPLETE) == 0;
    c->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(c->context, kMatchLimit);
    pcre2_set_depth_limit(c->context, kDepthLimit);
    pcre2_set_heap_limit(c->context, 64 * 1024); // KiB
    if (c->jit) {
        c->stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
        if (c->stack)
            pcre2_jit_stack_assign(c->context, nullptr, c->stack);
    }
    c->data = pcre2_match_data_create_from_pattern(c->code, nullptr);
    if (!c->context || !c->data)
        return QStringLiteral("out of memory at offset 0");
    compiled_ = std::move(c);
    return {};
}

namespace {
// Every failure but no match (the limits, the JIT's stack, memory) ended the
// search before it was done.
MatchResult resultOf(int rc) {
    if (rc >= 0)
        return MatchResult::Hit;
    return rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL ? MatchResult::Miss
                                                                  : MatchResult::Limit;
}
} // namespace

// Inlined into find: one call fewer on every arrival.
inline __attribute__((always_inline)) int WatchPattern::run(QByteArrayView text,
                                                            qsizetype start) const {
    const Compiled& c = *compiled_;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data() ? text.data() : "");
    return c.jit ? pcre2_jit_match(c.code, subject, PCRE2_SIZE(text.size()), PCRE2_SIZE(start), 0,
                                   c.data, c.context)
                 : pcre2_match(c.code, subject, PCRE2_SIZE(text.size()), PCRE2_SIZE(start), 0,
                               c.data, c.context);
}

MatchResult WatchPattern::search(QByteArrayView text, qsizetype start, ByteRange& match) const {
    if (!compiled_)
        return MatchResult::Miss;
    const MatchResult r = resultOf(run(text, start));
    if (r == MatchResult::Hit) {
        const PCRE2_SIZE* v = pcre2_get_ovector_pointer(compiled_->data);
        // \K in a lookahead can put the end before the start.
        match = {qsizetype(v[0]), v[1] > v[0] ? qsizetype(v[1] - v[0]) : 0};
    }
    return r;
}

// Whether there is a match is all that is asked of most arrivals: where it
// lies is not read.
MatchResult WatchPattern::find(QByteArrayView text) const {
    return compiled_ ? resultOf(run(text, 0)) : MatchResult::Miss;
}

MatchResult WatchPattern::findAll(QByteArrayView text, QList<ByteRange>& found,
                                  qsizetype from) const {
    ByteRange m;
    bool any = false;
    for (qsizetype start = std::clamp<qsizetype>(from, 0, text.size()); start <= text.size();) {
        const MatchResult r = search(text, start, m);
        if (r != MatchResult::Hit)
            return any ? MatchResult::Hit : r;
        any = true;
        if (m.length > 0)
            found.append(m);
        // On after the match; past an empty one by a byte.
        start = std::max(m.length > 0 ? m.end() : m.start + 1, start + 1);
    }
    return MatchResult::Hit;
}

} // namespace monitor
