// A stand-in for the phone's platform service class, for the JVM test: each
// static method the game's bridge calls records its name, its parameter types
// and its arguments; showAd answers from a Java thread of its own through the
// native report method, as a real advertising service does.
package jbtest;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import org.json.JSONException;
import org.json.JSONObject;

public class PlatformService {
    private static final List<String> calls = new ArrayList<>();
    private static final List<Thread> reporters = new ArrayList<>();
    public static int instances = 0;
    // Where the showAd reports go; "" sends none.
    public static String reportObject = "Platform";
    public static int reportStatus = 1;

    public PlatformService() {
        instances++;
    }

    // Queued on the game's main thread by the runtime (registered by the test).
    public static native void report(String objectName, String operation, String text);

    private static synchronized void record(String entry) {
        calls.add(entry);
    }

    // The recorded calls, one per line, and forget them.
    public static synchronized String takeCalls() {
        String out = String.join("\n", calls);
        calls.clear();
        return out;
    }

    public static int instanceCount() {
        return instances;
    }

    // Waits for every showAd report thread to finish.
    public static void joinReports() throws InterruptedException {
        List<Thread> copy;
        synchronized (PlatformService.class) {
            copy = new ArrayList<>(reporters);
            reporters.clear();
        }
        for (Thread t : copy) t.join();
    }

    public static void setReport(String objectName, int status) {
        reportObject = objectName;
        reportStatus = status;
    }

    // --- the service contract ---------------------------------------------
    public static void initSdk(int type) { record("initSdk(int):" + type); }
    public static void hideLogo() { record("hideLogo()"); }
    public static void vibrate(int time) { record("vibrate(int):" + time); }
    public static boolean isIphoneX() { record("isIphoneX()"); return true; }
    public static String getChannel() { record("getChannel()"); return "channel-\uD83C\uDF4A"; }
    public static void onLogin(int type) { record("onLogin(int):" + type); }
    public static boolean isVisitor() { record("isVisitor()"); return true; }

    public static void showAd(final int type, final String placeId, int px, int py) {
        record("showAd(int,String,int,int):" + type + "," + placeId + "," + px + "," + py);
        final String target = reportObject;
        final int status = reportStatus;
        if (target.isEmpty()) return;
        Thread t = new Thread(() -> report(target, "OnVideoAdReward", type + "#" + status + "#" + placeId + "###"),
                "ad-report");
        synchronized (PlatformService.class) {
            reporters.add(t);
        }
        t.start();
    }

    public static boolean checkAd(int type, String placeId) {
        record("checkAd(int,String):" + type + "," + placeId);
        return true;
    }
    public static void closeAd(int type) { record("closeAd(int):" + type); }
    public static void toShare(String title, String content, String url) {
        record("toShare(String,String,String):" + title + "," + content + "," + url);
    }
    public static String getAbTestKeyValue(String key, String defaultValue) {
        record("getAbTestKeyValue(String,String):" + key + "," + defaultValue);
        if (key.equals("broken")) throw new IllegalStateException("no ab test service");
        return "value-of-" + key;
    }
    public static void onEventCount(String eventName, String paramJson) {
        record("onEventCount(String,String):" + eventName + "," + paramJson);
    }
    public static void onEvent(String eventId) { record("onEvent(String):" + eventId); }
    public static void onEvent(String eventId, String label) { record("onEvent(String,String):" + eventId + "," + label); }
    public static void onEvent(String eventId, HashMap<String, Object> attributes) {
        record("onEvent(String,HashMap):" + eventId + "," + describeMap(attributes));
    }
    public static void rate(int star) { record("rate(int):" + star); }
    public static boolean joinQQGroup(String key) { record("joinQQGroup(String):" + key); return true; }
    public static void copyTextToClipboard(String input) { record("copyTextToClipboard(String):" + input); }
    public static void downloadApp(String url) { record("downloadApp(String):" + url); }
    public static void OnCheckHotfix() { record("OnCheckHotfix()"); }
    public static int getVersionCode() { record("getVersionCode()"); return 42; }
    public static void exitGame(int code) { record("exitGame(int):" + code); }
    public static void OnLoginOut() { record("OnLoginOut()"); }
    public static void customMethod(String eventName, String param) {
        record("customMethod(String,String):" + eventName + "," + param);
    }
    public static String customMethodByString(String eventName, String param) {
        record("customMethodByString(String,String):" + eventName + "," + param);
        return "answer:" + param;
    }
    public static String getAlbumPath() { record("getAlbumPath()"); return "/album/\uD83D\uDCF7"; }

    // --- helpers for the bridge's own checks -----------------------------------
    public static String echo(String s) { return s; }
    public static int codeUnits(String s) { return s.length(); }
    public static long addLong(long a, long b) { return a + b; }
    public static float halfFloat(float f) { return f / 2; }
    public static double twiceDouble(double d) { return d * 2; }
    public static boolean not(boolean b) { return !b; }
    public static String nothing() { return null; }
    public static String loneSurrogate() { return "a\uD800b"; }
    public static void fail(String message) { throw new IllegalArgumentException(message); }
    public static Object makeList() {
        ArrayList<String> list = new ArrayList<>();
        list.add("x");
        return list;
    }
    public static JSONObject makeJson() throws JSONException {
        JSONObject o = new JSONObject();
        o.put("fruit", "\uD83C\uDF49");
        o.put("count", 3);
        return o;
    }
    // Overloads: the bridge picks the most specific that fits.
    public static String pick(Object o) { return "Object"; }
    public static String pick(Map<?, ?> m) { return "Map"; }
    public static String pick(java.util.AbstractMap<?, ?> m) { return "AbstractMap"; }
    public static String pick(String s) { return "String"; }
    public static String classOf(Object o) { return o == null ? "null" : o.getClass().getName(); }

    // "key=value:Class" for every entry, sorted by key.
    public static String describeMap(Map<String, Object> map) {
        StringBuilder sb = new StringBuilder();
        for (Map.Entry<String, Object> e : new TreeMap<>(map).entrySet()) {
            if (sb.length() > 0) sb.append(';');
            Object v = e.getValue();
            sb.append(e.getKey()).append('=').append(v).append(':').append(v.getClass().getSimpleName());
        }
        return sb.toString();
    }

    public static String describeList(List<String> list) {
        return list.getClass().getName() + ":" + String.join("|", list);
    }
}
