package com.tessel.lib;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

// What the stand-in classes were asked, and the answers the tests and the host set.
// A call is recorded as "Class.method(arg, arg, ...)"; a null text shows as "null".
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> answers = new HashMap<>();
    // Every text that crossed from or to native code, held weakly: one still alive after a
    // collection is held by a local reference the native side never deleted.
    private static final List<WeakReference<String>> texts = new ArrayList<>();

    private Recorder() {}

    public static synchronized void call(String name, Object... args) {
        StringBuilder line = new StringBuilder(name).append('(');
        for (int k = 0; k < args.length; ++k) {
            if (args[k] instanceof String) texts.add(new WeakReference<>((String) args[k]));
            if (k > 0) line.append(", ");
            line.append(String.valueOf(args[k]));
        }
        calls.add(line.append(')').toString());
    }

    // The calls since the last take, oldest first; forgets them.
    public static synchronized String[] take() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    // Sets the answer of "Class.method"; a null value removes it.
    public static synchronized void answer(String key, String value) {
        if (value == null)
            answers.remove(key);
        else
            answers.put(key, value);
    }

    public static synchronized void clearAnswers() { answers.clear(); }

    // The answer of a key, or otherwise; for the stand-ins of other packages.
    public static String answerOf(String key, String otherwise) { return text(key, otherwise); }

    // The texts handed to native code since the last count that are still reachable
    // after a collection; forgets them.
    public static int liveTexts() throws InterruptedException {
        List<WeakReference<String>> seen;
        synchronized (Recorder.class) {
            seen = new ArrayList<>(texts);
            texts.clear();
        }
        int live = 0;
        for (int round = 0; round < 5; ++round) {
            System.gc();
            Thread.sleep(20);
            live = 0;
            for (WeakReference<String> r : seen)
                if (r.get() != null) ++live;
            if (live == 0) break;
        }
        return live;
    }

    // Answers that stand for a Java side that cannot answer: the method answers null, or
    // throws.
    public static final String NULL_ANSWER = "<null>";
    public static final String THROW_ANSWER = "<throw>";

    // A fresh copy of the answer (or of otherwise), watched like the arguments.
    static synchronized String text(String key, String otherwise) {
        String v = answers.get(key);
        if (v == null) v = otherwise;
        if (v == null || v.equals(NULL_ANSWER)) return null;
        if (v.equals(THROW_ANSWER)) throw new IllegalStateException(key + " was told to throw");
        String copy = new String(v);
        texts.add(new WeakReference<>(copy));
        return copy;
    }

    static long number(String key, long otherwise) {
        String v = text(key, null);
        return v != null ? Long.parseLong(v) : otherwise;
    }

    static boolean flag(String key, boolean otherwise) {
        String v = text(key, null);
        return v != null ? Boolean.parseBoolean(v) : otherwise;
    }
}
