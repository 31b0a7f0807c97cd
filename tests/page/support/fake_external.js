/* A stand-in for the program behind window.external, injected into the page
   before its own scripts run. It answers commands from the table in
   window.__FAKE_CONFIG__, records every call in window.__calls, keeps the
   settings in window.__settings, and runs asynchronous commands one at a
   time in submission order, each callback before the next command, as the
   program's job thread does. The program's page calls (setItemInfo,
   setProgress, setKeyInfo, the detail lists) are made while a command runs. */
(function () {
    var cfg = window.__FAKE_CONFIG__ || {};
    var calls = [];
    var settings = Object.assign({}, cfg.settings || {});
    var answers = Object.assign({}, cfg.answers || {});
    var queue = [];
    var running = false;
    var delay = cfg.delay === undefined ? 5 : cfg.delay;
    window.__calls = calls;
    window.__settings = settings;
    window.__answers = answers;
    window.__messages = [];

    function page(name) {
        var args = Array.prototype.slice.call(arguments, 1);
        window[name].apply(window, args);
    }

    function lookup(cmd, a1) {
        var key = cmd + ":" + a1;
        if (Object.prototype.hasOwnProperty.call(answers, key)) return answers[key];
        return answers[cmd];
    }

    function isCache(type) { return type === "sslcache" || type === "iecache"; }

    var details = { host: "sethostinfo", trust: "settrustinfo", compatibility: "setcompainfo" };

    function run(cmd, a1, a2) {
        switch (cmd) {
        case "load_settings":
            return Object.prototype.hasOwnProperty.call(settings, a1) ? settings[a1] : a2;
        case "save_settings":
            settings[a1] = a2;
            return undefined;
        case "get_data":
            return (cfg.data || {})[a1];
        case "system":
            return cfg.is32 === true;
        case "get_pageNumber":
            return cfg.pageNumber || 0;
        case "get_version":
            return (cfg.versions || {})[a1] !== undefined ? cfg.versions[a1] : a2;
        case "messagebox":
            window.__messages.push(a1);
            return undefined;
        case "get_config":
            (cfg.items || []).forEach(function (item, i) {
                ["name", "type", "keyid", "flag"].forEach(function (k) {
                    page("setItemInfo", i, k, item[k] === undefined ? "" : item[k]);
                });
            });
            return undefined;
        case "getKeyInfo":
            if (!cfg.key) return false;
            page("setKeyInfo", cfg.key.type, cfg.key.state, cfg.key.lock, cfg.key.val, cfg.key.reg, cfg.key.sn);
            return true;
        case "do_check":
            if (details[a1]) {
                (cfg.details && cfg.details[a1] || []).forEach(function (e, i) {
                    page(details[a1], i, e[0], e[1]);
                });
            }
            if (a1 === "level") (cfg.levels || []).forEach(function (l) { page("setlvl", l[0], l[1], l[2]); });
            return lookup(cmd, a1);
        case "do_fix":
            if (isCache(a1)) return true;
            if (!(cfg.fixFails || []).includes(a1)) answers["do_check:" + a1] = true;
            return undefined;
        case "do_install":
            (cfg.progress || [0, 50, 100]).forEach(function (p) { page("setProgress", !cfg.downloadFails, p, a1); });
            answers["do_check:" + a1] = (cfg.afterInstall || {})[a1] !== undefined ? cfg.afterInstall[a1] : 0;
            return undefined;
        case "do_uninstall":
            answers["do_check:" + a1] = 2;
            return true;
        default:
            return lookup(cmd, a1);
        }
    }

    function pump() {
        if (running || !queue.length) return;
        running = true;
        var job = queue.shift();
        setTimeout(function () {
            var result = run(job.cmd, job.a1, job.a2);
            job.done = true;
            if (typeof job.fn === "function") {
                try { job.fn.call(job.fn, result); } catch (e) { window.__errors.push(String(e)); }
            }
            running = false;
            pump();
        }, cfg.delays && cfg.delays[job.cmd] !== undefined ? cfg.delays[job.cmd] : delay);
    }

    window.__errors = [];
    window.__pending = function () { return queue.length + (running ? 1 : 0); };
    window.external = {
        callc: function (cmd, a1, a2, a3, a4) {
            calls.push({ sync: true, cmd: cmd, args: [a1, a2, a3, a4], at: Date.now() });
            return run(cmd, a1, a2);
        },
        asyncallc: function (fn, cmd, a1, a2, a3, a4) {
            calls.push({ sync: false, cmd: cmd, args: [a1, a2, a3, a4], at: Date.now() });
            queue.push({ fn: fn, cmd: cmd, a1: a1, a2: a2 });
            pump();
        },
        getCom: function () { return null; }
    };
})();
