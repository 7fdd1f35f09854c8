// The page side of the Flash object. Loaded before the engine, because the engine looks up
// the global Function constructor at call time and we must already have replaced it.
//
// Movie -> host: every ExternalInterface.call reaches onExternalCall and goes to the host
// synchronously through window.prompt; the movie waits for the host's handler.
// Host -> movie: calls arrive in batches (deliver, or the reply of any prompt), wait in one
// queue until the movie has registered their callback, and run in order. Their results go
// back as the value of deliver or through a "results" prompt. The host's requests to suspend
// and resume the engine travel in the same queue, between the calls they came between.
//
// Values cross as JSON in a tagged form (see tagged_value.h): undefined, NaN, Infinity and the
// key order of objects survive it.
//
// The player's state (its ready state, whether it plays, its frame count) goes to the host
// through a "state" prompt whenever it may have changed, and the movie's fscommand calls through
// an "fscommand" prompt.
"use strict";

(() => {
  const CALL_PROMPT = "vorn:call";
  const RESULTS_PROMPT = "vorn:results";
  const FAILED_PROMPT = "vorn:failed";
  const STATE_PROMPT = "vorn:state";
  const FSCOMMAND_PROMPT = "vorn:fscommand";
  // A call waits for its callback while the movie is still starting: up to this long after
  // the movie began to play, and never longer than HOLD_LIMIT_MS after it was made.
  const HOLD_AFTER_START_MS = 10000;
  const HOLD_LIMIT_MS = 30000;
  const RETRY_MS = 16;

  let player = null;
  let loaded = false;
  let startedAt = 0;
  let destroyed = false;
  let suspended = false;
  let suspension = 0;  // the host's number of the last suspension
  const queue = [];
  const results = [];
  let received = 0;  // the calls that reached the page
  let retryTimer = 0;

  // ---- tagged values -------------------------------------------------------------------

  function tag(value) {
    switch (typeof value) {
      case "undefined":
        return ["u"];
      case "string":
      case "boolean":
        return value;
      case "number":
        return Number.isFinite(value) ? value : ["n", String(value)];
      case "object":
        if (value === null) return null;
        if (Array.isArray(value)) return ["a", ...value.map(tag)];
        {
          const out = ["o"];
          for (const key of Object.keys(value)) out.push(key, tag(value[key]));
          return out;
        }
      default:
        return null;
    }
  }

  function untag(value) {
    if (!Array.isArray(value)) return value;
    switch (value[0]) {
      case "u":
        return undefined;
      case "n":
        return Number(value[1]);
      case "a":
        return value.slice(1).map(untag);
      case "o": {
        const out = {};
        for (let i = 1; i + 1 < value.length; i += 2) out[value[i]] = untag(value[i + 1]);
        return out;
      }
      default:
        return null;
    }
  }

  // ---- movie -> host -------------------------------------------------------------------

  // The host's answer is a batch of calls, or {calls, value} when it hands the movie a value
  // back; without one the movie gets undefined.
  function onExternalCall(name, args) {
    if (destroyed) return undefined;
    let answer = window.prompt(CALL_PROMPT, JSON.stringify([String(name), args.map(tag)]));
    let value;
    if (answer && answer.startsWith("{")) {
      try {
        const parsed = JSON.parse(answer);
        answer = parsed.calls || null;
        value = untag(parsed.value);
      } catch (e) {
        answer = null;
      }
    }
    accept(answer);
    flushResults();
    return value;
  }

  // The engine turns ExternalInterface.call(name, ...) into
  // new Function("return (" + name + ")(...arguments);"). Catching that exact body hears every
  // call whatever its name, and evaluates nothing the movie wrote.
  const RealFunction = window.Function;
  const CALL_BODY = /^return \(([\s\S]*)\)\(\.\.\.arguments\);$/;
  function interceptCall(args) {
    if (args.length !== 1 || typeof args[0] !== "string") return null;
    const match = CALL_BODY.exec(args[0]);
    if (!match) return null;
    const name = match[1];
    return function (...callArgs) {
      return onExternalCall(name, callArgs);
    };
  }
  window.Function = new Proxy(RealFunction, {
    construct(target, args, newTarget) {
      return interceptCall(args) || Reflect.construct(target, args, newTarget);
    },
    apply(target, thisArg, args) {
      return interceptCall(args) || Reflect.apply(target, thisArg, args);
    },
  });

  // ---- host -> movie -------------------------------------------------------------------

  function registered(name) {
    return player !== null && Object.prototype.hasOwnProperty.call(player, name);
  }

  function expired(call, now) {
    if (now - call.madeAt >= HOLD_LIMIT_MS) return true;
    return startedAt > 0 && now - startedAt >= HOLD_AFTER_START_MS;
  }

  // Suspends or resumes the engine as the host last asked, once it plays. The engine shows its
  // play button while suspended: nobody is there to press it, and the player would see it for
  // a moment when the window shows again.
  function applySuspension() {
    if (!loaded || destroyed) return;
    const api = player.ruffle();
    if (!suspended) {
      if (api.suspended) api.resume();
      playWhileHidden();
      return;
    }
    if (!api.suspended) suspendWithoutButton();
    // The host hides the page once the engine stands still; hidden while it plays, the engine
    // would keep a timer of its own ticking.
    results.push(["stopped", suspension]);
  }

  function suspendWithoutButton() {
    player.ruffle().suspend();
    const button = player.shadowRoot.getElementById("play-button");
    if (button) button.style.display = "none";
  }

  // A hidden page draws no frames (the host hides it while other windows cover it), and the
  // engine then plays on from a timer of its own, which it starts when the page becomes hidden
  // while it plays. Started or resumed on a page that is hidden already, it would wait for the
  // page to show: it hears of the page's state once more.
  function playWhileHidden() {
    if (document.hidden) document.dispatchEvent(new Event("visibilitychange"));
  }

  function runHead() {
    const call = queue.shift();
    try {
      const value = player.ruffle().callExternalInterface(call.name, ...call.args.map(untag));
      results.push([call.id, true, tag(value)]);
    } catch (e) {
      results.push([call.id, false]);
    }
  }

  // Runs queued calls from the head while their callbacks exist. Re-entrant: a callback that
  // calls the host may bring new calls, which a nested pump runs in the same order.
  function pump() {
    while (queue.length > 0) {
      if (queue[0].suspend !== undefined) {
        const entry = queue.shift();
        suspended = entry.suspend;
        if (suspended) suspension = entry.number;
        applySuspension();
        continue;
      }
      if (destroyed) {
        results.push([queue.shift().id, false]);
        continue;
      }
      if (registered(queue[0].name)) {
        runHead();
        continue;
      }
      if (expired(queue[0], performance.now())) {
        results.push([queue.shift().id, false]);
        continue;
      }
      scheduleRetry();
      return;
    }
  }

  function scheduleRetry() {
    if (retryTimer) return;
    retryTimer = setTimeout(() => {
      retryTimer = 0;
      pump();
      flushResults();
    }, RETRY_MS);
  }

  // A batch is [[name, args] or {suspend: number} or {resume: true}, ...]: as JSON text from
  // a prompt's answer, or as the value itself from deliver. Calls are numbered in the order
  // they arrive, which is the order the host sent them in; their results carry the number.
  function accept(batch) {
    if (!batch) return;
    if (typeof batch === "string") {
      try {
        batch = JSON.parse(batch);
      } catch (e) {
        return;
      }
    }
    if (!Array.isArray(batch)) return;
    const now = performance.now();
    for (const entry of batch) {
      if (Array.isArray(entry)) {
        const [name, args] = entry;
        queue.push({ id: ++received, name, args, madeAt: now });
      } else if (entry !== null && typeof entry === "object") {
        queue.push({ suspend: entry.suspend !== undefined, number: entry.suspend });
      }
    }
    pump();
  }

  function flushResults() {
    while (results.length > 0) {
      accept(window.prompt(RESULTS_PROMPT, JSON.stringify(results.splice(0))));
    }
  }

  // ---- gamepads ------------------------------------------------------------------------

  // The engine asks for the gamepads on every tick, which keeps a thread of the browser side
  // polling the devices for as long as the movie plays. No button of a gamepad is mapped to a
  // key (the player's options map none), so the movie would never see one: the page has none.
  Navigator.prototype.getGamepads = function () {
    return [];
  };

  // ---- file loads ----------------------------------------------------------------------

  // Chromium's fetch does not serve custom schemes here, XMLHttpRequest does. The engine
  // loads the movie, its resources and its own code through fetch, so fetch of our scheme
  // is carried over XMLHttpRequest. Nothing else may be fetched.
  const realFetch = window.fetch.bind(window);
  window.fetch = function (resource, init) {
    const request = resource instanceof Request ? resource : new Request(resource, init);
    const url = new URL(request.url, document.baseURI);
    if (url.protocol === "data:" || url.protocol === "blob:") return realFetch(resource, init);
    if (url.protocol !== location.protocol || url.host !== location.host) {
      return Promise.reject(new TypeError("Loading " + url.href + " is not allowed"));
    }
    return new Promise((resolve, reject) => {
      const xhr = new XMLHttpRequest();
      xhr.open(request.method, url.href);
      xhr.responseType = "arraybuffer";
      xhr.onload = () => {
        const headers = new Headers();
        const type = xhr.getResponseHeader("Content-Type");
        if (type) headers.set("Content-Type", type);
        const status = xhr.status === 0 ? 200 : xhr.status;
        const response = new Response(status === 204 ? null : xhr.response, { status, headers });
        Object.defineProperty(response, "url", { value: url.href });
        resolve(response);
      };
      xhr.onerror = () => reject(new TypeError("Failed to load " + url.href));
      xhr.send(request.method === "GET" || request.method === "HEAD" ? null : init && init.body);
    });
  };

  // ---- the player ----------------------------------------------------------------------

  // The engine tells of a failure only on screen: it replaces the player's content with its
  // panic screen. Before the movie's header was read, that means the movie could not be
  // loaded; afterwards, the engine stopped.
  function reportFailure(kind) {
    if (!destroyed) window.prompt(FAILED_PROMPT, kind);
  }

  function reportState() {
    if (destroyed || !player) return;
    const metadata = player.ruffle().metadata;
    const state = {
      readyState: player.ruffle().readyState,
      playing: player.ruffle().isPlaying,
      frames: metadata ? metadata.numFrames : 0,
    };
    // Every answer of the host may bring calls for the movie.
    accept(window.prompt(STATE_PROMPT, JSON.stringify(state)));
    flushResults();
  }

  function watchForPanic() {
    let movieLoaded = false;
    player.addEventListener("loadedmetadata", () => {
      movieLoaded = true;
    });
    const observer = new MutationObserver(() => {
      if (!player.shadowRoot.getElementById("panic")) return;
      observer.disconnect();
      reportFailure(movieLoaded ? "stopped" : "load");
    });
    observer.observe(player.shadowRoot, { childList: true, subtree: true });
  }

  function start(options) {
    if (destroyed || player) return;
    window.RufflePlayer = window.RufflePlayer || {};
    player = window.RufflePlayer.newest().createPlayer();
    player.id = "player";
    document.body.appendChild(player);
    watchForPanic();
    player.addEventListener("loadeddata", reportState);
    player.ruffle().addFSCommandHandler((command, args) => {
      if (destroyed) return true;
      accept(window.prompt(FSCOMMAND_PROMPT, JSON.stringify([String(command), String(args)])));
      flushResults();
      return true;
    });
    reportState();
    player
      .ruffle()
      .load({
        url: options.url,
        base: options.base,
        scale: options.scale,
        forceScale: true,
        salign: options.salign || "",
        quality: options.quality || "high",
        wmode: options.wmode || "window",
        backgroundColor: options.backgroundColor || null,
        menu: options.menu !== false,
        parameters: options.parameters || {},
        autoplay: "on",
        unmuteOverlay: "hidden",
        splashScreen: false,
        letterbox: "off",
        contextMenu: "off",
        allowScriptAccess: options.allowScriptAccess !== false,
        allowNetworking: "all",
        openUrlMode: "deny",
        logLevel: options.logLevel || "error",
        urlRewriteRules: [
          // The engine runs a javascript: URL of the movie's in this page, with the host's
          // channel at hand; as about:blank it is one more website, which openUrlMode denies.
          [/^javascript:[\s\S]*$/i, "about:blank"],
          // File URLs of the folders the host allows are served by our scheme.
          [/^file:\/\/(localhost)?\//i, options.fileBase],
        ],
      })
      .then(() => {
        loaded = true;
        applySuspension();
        startedAt = performance.now();
        reportState();
        pump();
        flushResults();
      })
      .catch((e) => {
        console.error("The engine could not start: " + e);
        reportFailure("load");
      });
  }

  function destroy() {
    destroyed = true;
    if (player) player.remove();  // stops frames, scripts and sound at once
    pump();  // fails what is still queued
  }

  window.vorn = {
    start,
    destroy,
    // The player control's own play and pause, once the movie plays; the host's suspension
    // is another matter (the player control never asks for one).
    play() {
      if (loaded && !destroyed && player.ruffle().suspended) {
        player.ruffle().resume();
        playWhileHidden();
      }
      reportState();
    },
    pause() {
      if (loaded && !destroyed && !player.ruffle().suspended) suspendWithoutButton();
      reportState();
    },
    // Returns the results of the calls that ran at once; the rest follow by prompt.
    deliver(batch) {
      accept(batch);
      return JSON.stringify(results.splice(0));
    },
  };
})();
