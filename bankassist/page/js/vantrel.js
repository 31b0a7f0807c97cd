/* Page script of the banking assistant: navigation between tabs, views and
   layers; the configuration start-up; the full check pass and its rows; repair,
   install and uninstall; the key status; the settings guide; and the functions
   the program calls while it runs a command. Everything that touches the
   machine is a program command reached through window.external. */

/* ---------------------------------------------------------------- texts -- */

var IMG = "images/";
var ICON_GOOD = IMG + "ico_true.gif";
var ICON_WARN = IMG + "ico_warring.gif";
var ICON_BAD = IMG + "ico_wrong.gif";
var ICON_IDLE = IMG + "ico_check.gif";
var ICON_BUSY = IMG + "ico_checking.gif";

var TEXT_PASS = "您的电脑已达到我行使用标准，可放心登录网银";
var TEXT_FAIL_RESULT = "电脑未达到我行网银使用标准，请点击一键修复";
var TEXT_FAIL_INDEX = "电脑未达到我行网银使用标准，请进行全面检测并修复";
var TEXT_NO_KEY = "检测到您的电脑未插入网银Key或驱动未安装,请安装驱动及插Key后重新检测";
/* Cases the check flow leaves open: a stored user type that no item carries,
   and installable items beyond the six rows of the install list. */
var TEXT_UNKNOWN_USER = "用户类型无效，请在启动向导中重新选择";
var TEXT_NO_USER_KEY = "未选择网银Key类型，请在启动向导中选择后重新检测";
var TEXT_MORE_ITEMS = "另有{n}项网银工具未在此列出，其检测结果显示在“网银检测”页。";

var PAGE_TABS = { 1: "navCheck", 2: "navCertificate", 3: "navLink", 4: "navManage", 5: "navHelp" };
var GUIDE_KEYS = ["AutoUpdate", "UpdateRound", "AutoScan", "ScanRound", "CloseToTray", "AutoStart"];
var LEVEL_NAMES = ["自定义", "低", "中-低", "中", "中-高", "高"];
var ITEM_STATES = {
    0: { icon: ICON_GOOD, status: "已安装", action: "卸载", list: "已安装最新版本" },
    1: { icon: ICON_WARN, status: "有升级", action: "升级", list: "已安装但有更新" },
    2: { icon: ICON_BAD, status: "未安装", action: "安装", list: "未安装" },
    3: { icon: ICON_BAD, status: "已禁用", action: "修复", list: "已禁用" }
};
var MAX_ITEMS = 64;  /* more than any configuration has; bounds setItemInfo */
var INSTALL_LIST_ROWS = 6;

/* ----------------------------------------------------------------- data -- */

function checkEntry(type, name, good, bad, fix, status) {
    return { type: type, name: name, status: status, status0: good, status1: bad, fix: fix };
}

var check_info = [
    checkEntry("host", "HOST文件", "正常", "不正常", "修复", false),
    checkEntry("cfca", "CFCA根证书", "正常", "不正常", "修复", false),
    checkEntry("level", "IE安全级别", "正常", "不正常", "修复", false),
    checkEntry("iehomepage", "首页锁定", "正常", "不正常", "修复", false),
    checkEntry("compatibility", "兼容性视图", "正常", "不正常", "修复", false),
    checkEntry("registry", "注册表", "正常", "不正常", "修复", false),
    checkEntry("trust", "可信站点加入", "正常", "未加入", "加入", false),
    checkEntry("sslcache", "SSL缓存", "已清除", "建议清除", "清除", true),
    checkEntry("iecache", "IE缓存", "已清除", "建议清除", "清除", true)
];

var item_info = [];
var item_info_length = 0;
var host_info = [], trust_info = [], compa_info = [], lvl_info = [], dns_info = [];
var key_info = {};

/* Flow flags. */
var loadxml = false, check = false, checking = false, all_check = false, step = 0;
var first = false, firstcheck = true, net = false, getkeyinfo = false;
var checkUser = false, keyconnect = false;
var verdict_waiting = false;

function is_cache(type) {
    return type === "sslcache" || type === "iecache";
}

function find_check(type) {
    for (var i = 0; i < check_info.length; i++) {
        if (check_info[i].type === type) return check_info[i];
    }
    return null;
}

function detail_list(type) {
    return { host: host_info, trust: trust_info, compatibility: compa_info, level: lvl_info }[type] || null;
}

function is_true(v) {
    return v === true || v === 1 || v === -1;
}

/* -------------------------------------------------------------- bridge -- */

function callc(command, a1, a2, a3, a4) {
    return window.external.callc(command, a1, a2, a3, a4);
}

function asyncallc(fn, command, a1, a2, a3, a4) {
    window.external.asyncallc(fn, command, a1, a2, a3, a4);
}

function get_data(key) { return callc("get_data", key); }

function open_ie(key, trans) {
    callc("open_ie", trans !== undefined ? get_data(key) : key);
}

function load_setting(key, def) { return callc("load_settings", key, def); }
function save_setting(key, value) { callc("save_settings", key, value); }
function get_version(what, def) { return callc("get_version", what, def); }
function msgbox(text) { callc("messagebox", text); }

/* ---------------------------------------------------------- navigation -- */

function showPage(name) {
    $(".menu li").removeClass("on");
    $("#" + name).addClass("on");
    $(".page").hide();
    $("#" + name + "Page").show();
    listPage(name + "List", 0);
    if (name === "navHelp") showHelp("helpFun");
    else if (name === "navCheck") showMain("check", "checkIndex");
    else if (name === "navManage") showMain("manage", "manageIndex");
    else if (name === "navCertificate") showMain("certi", "certiNull");
}

function showMain(name, ID) {
    $("." + name).hide();
    $("#" + ID).show();
    $(".mangList li").removeClass("on");
    if (name === "manage" && ID === "manageIndex") check_item(false);
}

function showHelp(forId) {
    $(".menu li").removeClass("on");
    $("#navHelp").addClass("on");
    $(".page").hide();
    $("#navHelpPage").show();
    $("#help-set li").each(function () {
        if ($(this).attr("rel") === forId) {
            showMain("help", forId);
            $(this).addClass("on");
        }
    });
}

function showTip(ID) {
    $("#tip_body").show();
    $(".tips").hide();
    $("#" + ID).show();
}

function closeTips() {
    $("#tip_body").hide();
    $(".tips").hide();
}

function checkDetail(domID) {
    $("#" + domID).toggle();
}

function listPage(ID, page) {
    var box = $("#" + ID);
    if (!box.length) return;
    var height = box.height();
    var pages = height > 0 ? Math.ceil(box.find("li").length * 28 / height) : 0;
    var pager = $(".infoPage").empty();
    for (var i = 0; i < pages; i++) {
        if (i === page) {
            pager.append($("<span/>").text(i + 1));
        } else {
            pager.append($("<a href=\"#\"/>").text(i + 1).click(pageLink(ID, i)));
        }
    }
    box.find("ul").css("margin-top", (-height * page) + "px");
}

function pageLink(ID, page) {
    return function () { listPage(ID, page); return false; };
}

function save() {
    closeTips();
    save_allsettings();
    if (first) do_check_all();
}

function bindPage() {
    $(".menu li").click(function () {
        var id = this.id;
        showPage(id);
        if (id === "navCertificate") check_key();
        else if (id === "navCheck" && !firstcheck) showMain("check", "checkResult");
        return false;
    }).mouseenter(function () {
        $(this).addClass("hover");
    }).mouseleave(function () {
        $(this).removeClass("hover");
    });
    $(".mangList li").click(function () {
        var parentId = $(this).parent().attr("id") || "";
        if (parentId.indexOf("-") < 0) return;
        showMain(parentId.split("-")[0], $(this).attr("rel"));
        $(this).addClass("on");
    });
    $(".tips_close").click(function () {
        closeTips();
        if (first) do_check_all();
        return false;
    });
    $(".tipsGuid li").click(function () {
        $(".tipsGuid li").removeClass("on");
        $(this).addClass("on");
        if (this.id === "public") $("#usertype").hide();
        else if (this.id === "professional") $("#usertype").show();
    });
    $(".helpT").click(function () {
        $("#" + $(this).attr("rel")).toggle();
        $(this).toggleClass("on");
    });
    listPage("navCheckList", 0);
}

/* ------------------------------------------------------------ start-up -- */

function is_stored(text) {
    return typeof text === "string" && text !== "" && text !== "无";
}

function now_text() {
    /* The text the tray companion reads back: 2013年11月5日 14:30:21 */
    var d = new Date();
    function two(n) { return (n < 10 ? "0" : "") + n; }
    return d.getFullYear() + "年" + (d.getMonth() + 1) + "月" + d.getDate() + "日 " +
        d.getHours() + ":" + two(d.getMinutes()) + ":" + two(d.getSeconds());
}

function start_up() {
    if (!Date.now) Date.now = function () { return new Date().getTime(); };
    var last = load_setting("LastTime", "无");
    if (is_stored(last)) {
        $("#last_time").text(last);
        /* The about layer's "确定" stores the guide too: let it hold what is
           stored, not the guide's defaults. */
        load_allsetings();
    }
    asyncallc(network_rule, "do_check", "connection");
    asyncallc(config_ready, "get_config");
    if (!is_stored(last)) {
        save_allsettings();
        callc("do_AutoStart", parseInt($("#set6").val(), 10));
    }
}

function config_ready() {
    var is32 = callc("system") === true;
    item_info_length = Math.max(0, is32 ? item_info.length - 1 : item_info.length);
    if (is32) $("#win64").hide(); else $("#win64").show();
    var extra = item_info_length - INSTALL_LIST_ROWS;
    $("#item_note").text(extra > 0 ? TEXT_MORE_ITEMS.replace("{n}", extra) : "");
    load_notice(get_data("var_url"), notice_loaded);
}

function notice_loaded() {
    loadxml = true;
    $("#check_text").text("配置完成");
    if (check) {
        check = false;
        do_check_all();
    }
    if (!is_stored(load_setting("LastTime", "无"))) {
        save_allsettings();
        check_update(1);
        first = true;
        showTip("guide");
        showMain("check", "checkResult");
        return;
    }
    if (needcheck("UpdateRound")) check_update(1);
    if (needcheck("ScanRound")) {
        showMain("check", "checkResult");
        do_check_all();
    } else {
        var tab = PAGE_TABS[callc("get_pageNumber")];
        if (tab) showPage(tab);
    }
}

/* ---------------------------------------------------------- notice file -- */

/* The notice file is a script that assigns the notice markup to `message`.
   It is never run: the string is read out of its text, then cleaned. */
function load_notice(url, done) {
    $.ajax({ url: url, dataType: "text", cache: false, timeout: 30000 }).done(function (text) {
        var markup = notice_message(text);
        show_notice(markup === null ? "" : markup);
        done();
    });
}

function show_notice(markup) {
    var box = document.getElementById("message");
    $(box).empty();
    box.appendChild(clean_markup(markup));
}

function clean_markup(markup) {
    DOMPurify.addHook("afterSanitizeAttributes", notice_links);
    try {
        return DOMPurify.sanitize(markup, {
            FORBID_TAGS: ["style", "form", "input", "button", "textarea", "select"],
            RETURN_DOM_FRAGMENT: true
        });
    } finally {
        DOMPurify.removeHook("afterSanitizeAttributes");
    }
}

/* Links of the notice open outside the assistant, never in its window. */
function notice_links(node) {
    if (node.nodeName === "A" && node.hasAttribute("href")) {
        node.setAttribute("target", "_blank");
        node.setAttribute("rel", "noopener noreferrer");
    }
}

/* Returns the string last assigned to `message` in a script text: one string
   literal or several joined with "+"; null when there is none. */
function notice_message(text) {
    var src = String(text), found = null, i = 0;
    while (i < src.length) {
        var c = src.charAt(i);
        if (c === "/" && src.charAt(i + 1) === "/") {
            i = skip_to(src, "\n", i);
        } else if (c === "/" && src.charAt(i + 1) === "*") {
            i = skip_to(src, "*/", i + 2) + 1;
        } else if (c === "\"" || c === "'" || c === "`") {
            i = read_string(src, i).end;
        } else if (src.substr(i, 7) === "message" && !is_word_char(src.charAt(i - 1)) &&
                   !is_word_char(src.charAt(i + 7))) {
            var value = read_assignment(src, i + 7);
            if (value !== null) found = value;
            i += 7;
        } else {
            i++;
        }
    }
    return found;
}

function skip_to(src, marker, from) {
    var at = src.indexOf(marker, from);
    return at < 0 ? src.length : at + 1;
}

function is_word_char(c) {
    return c !== "" && /[A-Za-z0-9_$]/.test(c);
}

function skip_space(src, i) {
    while (i < src.length && /\s/.test(src.charAt(i))) i++;
    return i;
}

function read_assignment(src, i) {
    i = skip_space(src, i);
    if (src.charAt(i) !== "=" || src.charAt(i + 1) === "=") return null;
    var parts = [];
    i = skip_space(src, i + 1);
    for (;;) {
        var lit = read_string(src, i);
        if (lit.value === null) break;
        parts.push(lit.value);
        i = skip_space(src, lit.end);
        if (src.charAt(i) !== "+") break;
        i = skip_space(src, i + 1);
    }
    return parts.length ? parts.join("") : null;
}

var SIMPLE_ESCAPES = { n: "\n", r: "\r", t: "\t", b: "\b", f: "\f", v: "\v", "0": "\0" };

/* Reads the string literal at src[i]; value null when there is none. */
function read_string(src, i) {
    var quote = src.charAt(i), out = "";
    if (quote !== "\"" && quote !== "'" && quote !== "`") return { value: null, end: i + 1 };
    for (var j = i + 1; j < src.length; j++) {
        var c = src.charAt(j);
        if (c === quote) return { value: out, end: j + 1 };
        if (quote === "`" && c === "$" && src.charAt(j + 1) === "{") break;
        if (c !== "\\") { out += c; continue; }
        var e = src.charAt(++j);
        if (SIMPLE_ESCAPES.hasOwnProperty(e)) {
            out += SIMPLE_ESCAPES[e];
        } else if (e === "x" || e === "u") {
            var esc = read_hex_escape(src, j);
            if (esc === null) break;
            out += esc.text;
            j = esc.end;
        } else if (e === "\r") {
            if (src.charAt(j + 1) === "\n") j++;
        } else if (e !== "\n" && e !== "\u2028" && e !== "\u2029") {
            out += e;
        }
    }
    return { value: null, end: src.length };
}

/* \xHH, \uHHHH or \u{H...} with src[j] the letter; null when malformed. */
function read_hex_escape(src, j) {
    var hex, end;
    if (src.charAt(j) === "u" && src.charAt(j + 1) === "{") {
        end = src.indexOf("}", j);
        hex = end < 0 ? "" : src.substring(j + 2, end);
    } else {
        var size = src.charAt(j) === "x" ? 2 : 4;
        hex = src.substr(j + 1, size);
        end = j + size;
        if (hex.length !== size) return null;
    }
    if (!/^[0-9A-Fa-f]{1,6}$/.test(hex)) return null;
    var code = parseInt(hex, 16);
    if (code > 0x10FFFF) return null;
    return { text: String.fromCodePoint(code), end: end };
}

/* ------------------------------------------------------------ schedule -- */

/* Reads a stored date text (year年month月day日[星期X] h:m:s) as local time;
   null when it does not parse. */
function parse_date_text(text) {
    var rest = String(text), parts = [];
    function leading(s) {
        var m = /^\s*(\d+)/.exec(s);
        return m ? { value: parseInt(m[1], 10), length: m[0].length } : null;
    }
    for (var i = 0; i < 3; i++) {
        var n = leading(rest);
        if (!n) return null;
        parts.push(n.value);
        rest = rest.substring(n.length + 1);
    }
    if (rest.indexOf("星期") >= 0) rest = rest.substring(3);
    var hour = leading(rest);
    if (!hour) return null;
    rest = rest.replace(hour.value + ":", "");
    var minute = leading(rest);
    if (!minute) return null;
    return new Date(parts[0], parts[1] - 1, parts[2], hour.value, minute.value, 0);
}

function needcheck(type) {
    var scan = type === "ScanRound";
    /* A manual setting wins over everything, an empty date included. */
    if (load_setting(scan ? "AutoScan" : "AutoUpdate", 0) == 1) return false;
    var text = load_setting(scan ? "LastTime" : "LastCheckUpdate", "无");
    if (text === "") return true;
    var when = parse_date_text(text);
    if (!when || isNaN(when.getTime())) return false;
    var days = Math.floor((Date.now() - when.getTime()) / 86400000);
    var period = Number(load_setting(type, 0));
    return (period === 1 || period === 7 || period === 30) && days >= period;
}

function check_update(b) {
    save_setting("LastCheckUpdate", now_text());
    asyncallc(function () {}, "check_update", b);
}

/* ---------------------------------------------------------- full check -- */

function do_check_all() {
    /* One pass at a time: a second request while a pass runs would start a
       second chain of steps over the same counter. */
    if (all_check) return;
    getkeyinfo = false;
    checkUser = false;
    checking = true;
    if (!loadxml) {
        check = true;
        return;
    }
    firstcheck = false;
    $("#check_text").text("正在检测");
    $("#check").attr("src", ICON_BUSY);
    $("#ture_result, #warm_result").empty();
    checkuser();
    show_versions();
    asyncallc(network_rule, "do_check", "connection");
    asyncallc(function () {
        checkuser();
        getkeyinfo = true;
    }, "getKeyInfo");
    step = 0;
    all_check = true;
    next_step();
}

function next_step() {
    setTimeout(run_step, 300);
}

function run_step() {
    if (!all_check) return;
    var total = check_info.length + item_info.length;
    if (step < check_info.length) {
        ask_check(check_info[step].type);
    } else if (step < total) {
        ask_item(step - check_info.length);
    } else {
        end_pass();
        return;
    }
    step++;
    setProgress(true, 100 * step / total);
}

function ask_check(type) {
    asyncallc(function (ok) {
        check_row(type, ok === true, ok !== true);
    }, "do_check", type);
}

function ask_item(index) {
    asyncallc(function (status) {
        item_row(index, status);
    }, "do_check", index);
}

function end_pass() {
    var now = now_text();
    save_setting("LastTime", now);
    $("#last_time").text(now);
    $("#check_text").text("检测完毕");
    checking = false;
    $("#check").attr("src", ICON_IDLE);
    all_check = false;
    if (first) {
        do_fix_all();
        first = false;
    }
    verdict();
}

function after_result() {
    if (all_check) next_step();
    else verdict();
}

/* ---------------------------------------------------------------- rows -- */

function check_row(type, good, offerFix) {
    var info = find_check(type);
    if (!info) return;
    info.status = good;
    var cache = is_cache(type);
    var list = detail_list(type);
    $(document.getElementById("item_" + type)).remove();
    $(document.getElementById(type)).remove();

    var row = $("<tr/>").attr("id", "item_" + type);
    row.append($("<td/>").append(icon(good ? ICON_GOOD : cache ? ICON_WARN : ICON_BAD, 15, 15)));
    row.append($("<td/>").text(info.name), $("<td/>"));
    var detail = $("<td/>");
    if (list) {
        detail.append($("<a href=\"#\"/>").attr("id", "hide" + type).text("详情").click(function () {
            checkDetail(type);
            return false;
        }));
    }
    row.append(detail, $("<td/>").text(good ? info.status0 : info.status1));
    var action = $("<td/>");
    if (offerFix) {
        action.append(row_button("btn" + type, info.fix, function () { do_fix(type); }));
    }
    row.append(action);

    var target = $(good || cache ? "#ture_result" : "#warm_result");
    target.append(row);
    if (list) target.append(detail_row(type, list));
    after_result();
}

function detail_row(type, list) {
    var cell = $("<td colspan=\"5\"/>").attr("id", type + "Hide");
    for (var i = 0; i < list.length; i++) {
        if (!list[i]) continue;
        cell.append($("<div class=\"row\"/>").append(
            $("<span class=\"dns\"/>").text(list[i].val).attr("title", list[i].val),
            $("<span class=\"status\"/>").text(list[i].status)));
    }
    return $("<tr class=\"rowHide\"/>").attr("id", type).append($("<td/>"), cell);
}

function icon(src, w, h) {
    var img = $("<img alt=\"\"/>").attr("src", src);
    if (w) img.attr({ width: w, height: h });
    return img;
}

function row_button(id, label, onClick) {
    return $("<a href=\"#\" class=\"btn3\"/>").attr("id", id).text(label).click(function () {
        onClick();
        return false;
    });
}

function item_state(status) {
    var n = Number(status);
    /* An empty or unknown answer is a failed check: show it as not installed. */
    return ITEM_STATES.hasOwnProperty(n) && status !== null && status !== "" ? n : 2;
}

function item_row(index, status) {
    var item = item_info[index];
    if (!item) {
        after_result();
        return;
    }
    var st = item_state(status);
    var state = ITEM_STATES[st];
    item.status = st;

    var row = $("<tr/>").attr("id", String(index));
    row.append($("<td/>").append(icon(state.icon)), $("<td/>").text(item.name || ""),
        $("<td/>"), $("<td/>"), $("<td/>").text(state.status));
    var action = $("<td/>");
    if (st !== 0) {
        action.append(row_button("item" + index, " " + state.action, function () { do_install(index); }));
    }
    row.append(action);
    if (index < item_info_length) {
        $(document.getElementById(String(index))).remove();
        $(st === 0 ? "#ture_result" : "#warm_result").append(row);
    }

    $("#item" + index + "1").empty().append(icon(state.icon));
    $("#item" + index + "2").text(state.list);
    $("#item" + index + "3").empty().append(row_button("itemload" + index, " " + state.action, function () {
        if (st === 0) do_uninstall(index);
        else do_install(index);
    }));
    after_result();
}

/* ------------------------------------------------------------- verdict -- */

function verdict() {
    if (!(getkeyinfo && checkUser)) {
        if (!verdict_waiting) {
            verdict_waiting = true;
            setTimeout(function () {
                verdict_waiting = false;
                verdict();
            }, 500);
        }
        return;
    }
    var ok = net === true && keyconnect === true;
    for (var i = 0; i < check_info.length; i++) {
        if (!is_cache(check_info[i].type) && check_info[i].status !== true) ok = false;
    }
    for (var j = 0; j < item_info_length; j++) {
        if (!item_info[j] || item_info[j].status !== 0) ok = false;
    }
    if (ok) {
        $("#final_result").css("color", "blue").text(TEXT_PASS);
        $("#check_result").text(TEXT_PASS);
    } else {
        $("#final_result").css("color", "red").text(TEXT_FAIL_RESULT);
        $("#check_result").text(TEXT_FAIL_INDEX);
    }
}

/* ---------------------------------------------------- repair / install -- */

function do_fix_all() {
    if (checking) return;
    $("#check_text").text("正在修复");
    for (var i = 0; i < item_info_length; i++) {
        if (item_info[i] && item_info[i].status !== 0) do_install(i);
    }
    for (var j = 0; j < check_info.length; j++) {
        if (check_info[j].status !== true) do_fix(check_info[j].type);
    }
    $("#check_text").text("修复完成");
}

function do_fix(type) {
    /* Repairs wait for the end of a pass, like "一键修复". */
    if (checking) return;
    asyncallc(function (ok) {
        if (is_cache(type)) check_row(type, ok === true, ok !== true);
        else ask_check(type);
    }, "do_fix", type);
}

function do_install(index) {
    asyncallc(function () {
        asyncallc(function (status) {
            item_row(index, status);
            $("#check_text").text(item_state(status) === 0 ? "安装成功" : "安装失败");
        }, "do_check", index);
    }, "do_install", index);
}

function do_uninstall(index) {
    $("#check_text").text("正在卸载");
    asyncallc(function () {
        asyncallc(function (status) {
            item_row(index, status);
            $("#check_text").text("卸载完成");
        }, "do_check", index);
    }, "do_uninstall", index);
}

function check_item(say) {
    for (var i = 0; i < item_info.length; i++) {
        if (item_info[i]) ask_item(i);
    }
    if (say) msgbox("检测完毕");
}

function setProgress(status, progress, index) {
    var p = Math.min(100, Math.max(0, Number(progress) || 0));
    var width = (p * 270 / 100) + "px";
    if (index === undefined || index === null) {
        $("#progressbar").css("width", width);
        return;
    }
    if (Number(index) < 0) return;
    if (is_true(status)) {
        $("#progressbar, #progressbar2").css("width", width);
        var item = item_info[index];
        $("#check_text").text(p >= 100 ? "下载完成" : "正在下载" + (item && item.name ? item.name : ""));
    } else {
        $("#progressbar, #progressbar2").css("width", "270px");
        $("#check_text").text("下载失败");
    }
}

/* ------------------------------------------------- network and versions -- */

function network_rule(ok) {
    net = ok === true;
    $("#net_img").attr("src", net ? ICON_GOOD : ICON_BAD);
    $("#net").removeClass(net ? "noWeb" : "isWeb").addClass(net ? "isWeb" : "noWeb")
        .text(net ? "已联网" : "未联网");
    $("#net_status, #net_status_hide").text(net ? "正常" : "不正常");
}

var SYSTEM_NAMES = [
    ["Windows 8", "Windows 8"], ["Windows 7", "Windows 7"], ["Windows Vista", "Windows Vista"],
    ["Windows Server 2008", "Windows 2008"], ["Windows Server 2003", "Windows 2003"],
    ["Windows XP", "Windows XP"], ["Windows 2000", "Windows 2000"]
];

function browser_text(version) {
    var n = parseInt(version, 10);
    return n >= 4 && n <= 11 ? "IE" + n : version;
}

function system_text(name) {
    for (var i = 0; i < SYSTEM_NAMES.length; i++) {
        if (name.indexOf(SYSTEM_NAMES[i][0]) >= 0) return SYSTEM_NAMES[i][1];
    }
    return name;
}

function version_of(what) {
    var v = get_version(what, "无");
    return v === undefined || v === null ? "无" : String(v);
}

function show_versions() {
    $("#ie").text(browser_text(version_of("ieversion")));
    $("#sys").text(system_text(version_of("sysversion")));
}

/* ----------------------------------------------------------------- key -- */

function key_type_name(type) {
    return type === "QL1" ? "青翎一代" : type === "QL2" ? "青翎二代" : String(type);
}

function items_of_user(type) {
    var found = [];
    for (var i = 0; i < item_info.length; i++) {
        if (item_info[i] && item_info[i].flag === type) found.push(i);
    }
    return found;
}

function checkuser() {
    var type = load_setting("UserType", "无");
    if (!is_stored(type)) {
        key_row(ICON_GOOD, "未选择用户类型", "");
        keyconnect = false;
        checkUser = true;
        return;
    }
    if (type === "public") {
        key_row(ICON_GOOD, "大众版用户", "正常");
        $("#key_text").text("大众版用户无Key，无需Key检测");
        keyconnect = true;
        checkUser = true;
        return;
    }
    var items = items_of_user(type);
    if (!items.length) {
        key_row(ICON_WARN, TEXT_UNKNOWN_USER, "");
        keyconnect = false;
        checkUser = true;
        return;
    }
    for (var i = 0; i < items.length; i++) {
        $("#key").text(key_type_name(type) + "Key用户");
        asyncallc(key_connected, "key_connect", "无");
    }
}

function key_row(iconSrc, text, status) {
    $("#key_ico").attr("src", iconSrc);
    $("#key").text(text);
    $("#key_status").text(status);
}

function key_connected(ok) {
    if (ok === true) {
        $("#key_status").text("已插入");
        $("#key_text").text("网银Key已插入");
        $("#key_ico").attr("src", ICON_GOOD);
        keyconnect = true;
    } else {
        $("#key_status").text("未识别");
        $("#key_text").text("未插key或未被识别");
        $("#key_ico").attr("src", ICON_BAD);
        keyconnect = false;
    }
    checkUser = true;
}

function key_query_done(text) {
    if (text !== undefined) $("#key_text").text(text);
    $("#check_key").attr("src", ICON_IDLE);
}

function check_key() {
    $("#check_key").attr("src", ICON_BUSY);
    $("#key_text").text("正在检测您的网银key信息");
    var type = load_setting("UserType", "无");
    if (type === "public") {
        showPage("navCertificate");
        key_query_done(TEXT_NO_KEY);
        return;
    }
    var items = items_of_user(type);
    if (!items.length) {
        key_query_done(is_stored(type) ? TEXT_UNKNOWN_USER : TEXT_NO_USER_KEY);
        return;
    }
    for (var i = 0; i < items.length; i++) {
        asyncallc(key_driver_checked, "do_check", items[i]);
    }
}

function key_driver_checked(status) {
    if (item_state(status) !== 0) {
        showPage("navCertificate");
        key_query_done(TEXT_NO_KEY);
        return;
    }
    asyncallc(function (ok) {
        if (ok === true) {
            showMain("certi", "certiDetail");
            key_query_done();
            key_result();
        } else {
            key_query_done(TEXT_NO_KEY);
        }
    }, "getKeyInfo");
    showPage("navCertificate");
}

function key_result() {
    $("#keyname").text(key_info.Name === undefined ? "" : key_info.Name);
    $("#keystatus").text(key_info.State ? "已连接" : "未连接");
    $("#keylock").text(key_info.LockState ? "未锁定" : "已锁定");
    $("#keyval").text(key_info.CertVal ? "有效" : "无效");
    $("#keyreg").text(key_info.CerReg ? "已注册" : "未注册");
    $("#keysn").text(key_info.SN === undefined || key_info.SN === null ? "" : String(key_info.SN));
    checkuser();
}

/* --------------------------------------------------------------- guide -- */

function select_value(id, value) {
    /* A stored value the select does not offer keeps the current choice. */
    var select = $("#" + id);
    if (select.find("option[value='" + String(value) + "']").length) select.val(String(value));
}

function load_allsetings() {
    for (var i = 0; i < GUIDE_KEYS.length; i++) {
        select_value("set" + (i + 1), load_setting(GUIDE_KEYS[i], 0));
    }
    setset2();
    setset4();
    var type = load_setting("UserType", "无");
    $(".tipsGuid li").removeClass("on");
    if (type === "public") {
        $("#public").addClass("on");
        $("#usertype").hide();
        return;
    }
    $("#professional").addClass("on");
    $("#usertype").show();
    if (type === "QL1" || type === "QL2") {
        $("#set7").val(type === "QL1" ? "1" : "2");
        changepic();
    }
}

function setset2() { $("#set2").prop("disabled", $("#set1").val() === "1"); }
function setset4() { $("#set4").prop("disabled", $("#set3").val() === "1"); }

function changepic() {
    $("#pic").attr("src", IMG + ($("#set7").val() === "2" ? "pic2.gif" : "pic.gif"));
}

function save_allsettings() {
    for (var i = 0; i < GUIDE_KEYS.length; i++) {
        var value = parseInt($("#set" + (i + 1)).val(), 10);
        save_setting(GUIDE_KEYS[i], value);
        if (GUIDE_KEYS[i] === "AutoStart") callc("do_AutoStart", value);
    }
    if ($("#public").hasClass("on")) save_setting("UserType", "public");
    else if ($("#professional").hasClass("on")) save_setting("UserType", $("#set7").val() === "2" ? "QL2" : "QL1");
}

/* ------------------------------------------ functions the program calls -- */

function setItemInfo(index, name, val) {
    var i = Number(index);
    if (!(i >= 0 && i < MAX_ITEMS && i === Math.floor(i))) return;
    if (name === "__proto__" || name === "constructor" || name === "prototype") return;
    if (!item_info[i]) item_info[i] = { status: 2 };
    item_info[i][name] = val;
}

function setKeyInfo(type, state, lockState, certVal, cerReg, sn) {
    save_setting("UserType", type);
    key_info = {
        Name: key_type_name(type), State: is_true(state), LockState: is_true(lockState),
        CertVal: is_true(certVal), CerReg: is_true(cerReg), SN: sn
    };
    key_result();
}

function entry_status(status) {
    return String(status) === "2" ? "正常" : "不正常";
}

function detail_index(index) {
    var i = Number(index);
    return i >= 0 && i < 4096 && i === Math.floor(i) ? i : -1;
}

function sethostinfo(index, status, val) { set_detail(host_info, index, status, val); }
function settrustinfo(index, status, val) { set_detail(trust_info, index, status, val); }
function setcompainfo(index, status, val) { set_detail(compa_info, index, status, val); }

function set_detail(list, index, status, val) {
    var i = detail_index(index);
    if (i >= 0) list[i] = { val: val, status: entry_status(status) };
}

function setdnsinfo(index, status, val, id) {
    var i = detail_index(index);
    if (i >= 0) dns_info[i] = { val: val, status: entry_status(status), id: id };
}

function setlvl(index, level, val) {
    var i = detail_index(index);
    if (i < 0 || i > 1) return;
    var n = Number(level);
    var name = n >= 0 && n < LEVEL_NAMES.length && n === Math.floor(n) ? LEVEL_NAMES[n] : "";
    lvl_info[i] = { val: i === 0 ? "Internet安全级别" : "可信站点安全级别", status: name };
}

$(function () {
    bindPage();
    start_up();
});
