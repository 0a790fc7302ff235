// Just enough JSON for the phone side: reading the game's messages (objects, arrays,
// strings, numbers, true, false, null) and writing texts and trace fields.
package com.brindlefox.MarigoldTidewaterVoyage;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

final class Json {
    private final String text;
    private int at = 0;

    private Json(String text) {
        this.text = text;
    }

    // The value of one JSON text: Map, List, String, Double or Long, Boolean or null.
    // IllegalArgumentException, with the offset, for anything that is not JSON.
    static Object parse(String text) {
        Json p = new Json(text);
        Object v = p.value();
        p.space();
        if (p.at != text.length()) throw p.error("text after the value");
        return v;
    }

    // A JSON string literal; everything outside printable ASCII escaped.
    static String quote(String s) {
        StringBuilder out = new StringBuilder("\"");
        for (int i = 0; i < s.length(); ++i) {
            char c = s.charAt(i);
            if (c == '"' || c == '\\') {
                out.append('\\').append(c);
            } else if (c < 0x20 || c > 0x7e) {
                out.append(String.format("\\u%04x", (int) c));
            } else {
                out.append(c);
            }
        }
        return out.append('"').toString();
    }

    // One [key, value] pair of a trace line.
    static String field(String key, String value) {
        return "[" + quote(key) + "," + quote(value) + "]";
    }

    static String field(String key, boolean value) {
        return "[" + quote(key) + "," + value + "]";
    }

    static String field(String key, long value) {
        return "[" + quote(key) + "," + value + "]";
    }

    // Always with a fraction or an exponent, so it reads back as a real.
    static String field(String key, double value) {
        return "[" + quote(key) + "," + Double.toString(value) + "]";
    }

    private IllegalArgumentException error(String what) {
        return new IllegalArgumentException(what + " at offset " + at);
    }

    private void space() {
        while (at < text.length() && " \t\r\n".indexOf(text.charAt(at)) >= 0) ++at;
    }

    private char peek() {
        if (at >= text.length()) throw error("unexpected end");
        return text.charAt(at);
    }

    private void expect(char c) {
        if (peek() != c) throw error("expected '" + c + "'");
        ++at;
    }

    private Object value() {
        space();
        char c = peek();
        switch (c) {
            case '{':
                return object();
            case '[':
                return array();
            case '"':
                return string();
            case 't':
                return literal("true", Boolean.TRUE);
            case 'f':
                return literal("false", Boolean.FALSE);
            case 'n':
                return literal("null", null);
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return number();
                throw error("unexpected '" + c + "'");
        }
    }

    private Map<String, Object> object() {
        Map<String, Object> members = new LinkedHashMap<>();
        expect('{');
        space();
        if (peek() == '}') {
            ++at;
            return members;
        }
        while (true) {
            space();
            String key = string();
            space();
            expect(':');
            members.put(key, value());
            space();
            if (peek() == ',') {
                ++at;
                continue;
            }
            expect('}');
            return members;
        }
    }

    private List<Object> array() {
        List<Object> elements = new ArrayList<>();
        expect('[');
        space();
        if (peek() == ']') {
            ++at;
            return elements;
        }
        while (true) {
            elements.add(value());
            space();
            if (peek() == ',') {
                ++at;
                continue;
            }
            expect(']');
            return elements;
        }
    }

    private String string() {
        expect('"');
        StringBuilder out = new StringBuilder();
        while (true) {
            char c = peek();
            ++at;
            if (c == '"') return out.toString();
            if (c < 0x20) throw error("a control character in a string");
            if (c != '\\') {
                out.append(c);
                continue;
            }
            char e = peek();
            ++at;
            switch (e) {
                case '"': case '\\': case '/': out.append(e); break;
                case 'b': out.append('\b'); break;
                case 'f': out.append('\f'); break;
                case 'n': out.append('\n'); break;
                case 'r': out.append('\r'); break;
                case 't': out.append('\t'); break;
                case 'u':
                    if (at + 4 > text.length()) throw error("a short \\u escape");
                    try {
                        out.append((char) Integer.parseInt(text.substring(at, at + 4), 16));
                    } catch (NumberFormatException x) {
                        throw error("a bad \\u escape");
                    }
                    at += 4;
                    break;
                default:
                    throw error("a bad escape");
            }
        }
    }

    private Object literal(String word, Object v) {
        if (!text.startsWith(word, at)) throw error("expected " + word);
        at += word.length();
        return v;
    }

    private Object number() {
        int start = at;
        while (at < text.length() && "+-0123456789.eE".indexOf(text.charAt(at)) >= 0) ++at;
        String n = text.substring(start, at);
        try {
            if (n.matches("-?(0|[1-9][0-9]*)")) return Long.parseLong(n);
            if (n.matches("-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?")) return Double.parseDouble(n);
        } catch (NumberFormatException e) {
            // Too large for a long: read as a real below.
            return Double.parseDouble(n);
        }
        throw error("a bad number");
    }
}
