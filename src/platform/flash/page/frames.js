// Drawing only what changed. The engine draws every frame of the movie whole, at the movie's
// frame rate, even when nothing on the stage changed; each such frame costs the drawing and then
// its way through the compositors to the window. So every canvas call the engine makes during
// an animation frame is held, with its arguments, until the frame ends. When the frame's calls
// are the very same as those of the frame drawn before, on the very same objects, the canvases
// already hold what they would draw, and the calls are dropped; otherwise they run, in order.
//
// Waiting must not change what a call does:
// - anything that reads a canvas, or takes a snapshot of one, runs the held calls first;
// - a call whose effect cannot be told from its arguments (image data, text, video) runs at
//   once and makes the frame, and the one after, count as changed;
// - a change outside an animation frame runs at once and makes the next frame count as
//   changed;
// - a matrix passed by reference is copied, as the engine reuses its own;
// - a path or gradient the frame makes afresh is compared by how it was made and used, as the
//   engine makes some anew for every frame.
// While the page is hidden, the engine plays on from a timer of its own and still draws every
// frame onto its stage, which nobody sees: those calls are left out, and the first frame after
// the page shows again is drawn whole.
//
// Only the calls the engine makes are held; any other member runs the held calls first and
// counts as a change, so an engine that draws differently is drawn less cheaply, never wrong.
// Dropping an equal frame relies on each frame drawing the whole stage from scratch, as the
// engine's frames do.
"use strict";

(() => {
  const CONTEXT_DRAW = [
    "fill", "stroke", "clip", "fillRect", "strokeRect", "clearRect", "drawImage", "save",
    "restore", "setTransform", "transform", "resetTransform", "translate", "scale", "rotate",
    "beginPath", "moveTo", "lineTo", "bezierCurveTo", "quadraticCurveTo", "closePath", "rect",
    "arc", "arcTo", "ellipse", "setLineDash", "fillStyle", "strokeStyle", "globalAlpha",
    "globalCompositeOperation", "filter", "imageSmoothingEnabled", "imageSmoothingQuality",
    "lineWidth", "lineCap", "lineJoin", "miterLimit", "lineDashOffset", "shadowBlur",
    "shadowColor", "shadowOffsetX", "shadowOffsetY", "font", "textAlign", "textBaseline",
    "direction",
  ];
  const CONTEXT_FREE = ["canvas", "createImageData", "getContextAttributes", "isContextLost"];
  // Members that make a new object: in a frame, a fresh one.
  const CONTEXT_MAKE = ["createLinearGradient", "createRadialGradient", "createConicGradient"];
  // Per type: the members held ("held", or "draw" when they draw on a context), run at once as
  // they neither read nor change a canvas ("free"), run at once and make a fresh object
  // ("make"), or run after what is held as they read one ("read"). Any other member changes a
  // canvas in a way its calls do not tell: it runs after what is held, and the frame counts as
  // changed. A getter not named reads, unless the type's getters only describe the object.
  const MEMBERS = {
    CanvasRenderingContext2D: { draw: CONTEXT_DRAW, free: CONTEXT_FREE, make: CONTEXT_MAKE },
    OffscreenCanvasRenderingContext2D: {
      draw: CONTEXT_DRAW,
      free: CONTEXT_FREE,
      make: CONTEXT_MAKE,
    },
    Path2D: {
      held: ["addPath", "moveTo", "lineTo", "bezierCurveTo", "quadraticCurveTo", "closePath",
        "rect", "arc", "arcTo", "ellipse"],
    },
    CanvasPattern: { held: ["setTransform"] },
    CanvasGradient: { held: ["addColorStop"] },
    HTMLCanvasElement: {
      free: ["getContext"],
      read: ["toDataURL", "toBlob", "captureStream", "transferControlToOffscreen"],
      describingGetters: true,
    },
    OffscreenCanvas: {
      free: ["getContext", "oncontextlost", "oncontextrestored"],
      read: ["transferToImageBitmap", "convertToBlob"],
      describingGetters: true,
    },
  };

  // The calls of the frame being drawn, each as [function, target, count, ...arguments], and
  // those of the frame drawn before.
  let frame = [];
  let previous = [];
  let inFrame = false;
  let ran = 0;  // the calls of `frame` already run
  let mustRun = false;  // the frame is run whatever it holds
  let uncertain = false;  // the frame does what its calls do not tell
  let stale = true;  // the canvases may not hold what `previous` drew
  let hidden = document.hidden;
  // The objects each of the two frames made, which stand for themselves in no other frame.
  let made = new Set();
  let previousMade = new Set();

  const Matrix = window.DOMMatrixReadOnly;

  function sameMatrix(a, b) {
    return a.is2D && b.is2D && a.a === b.a && a.b === b.b && a.c === b.c && a.d === b.d &&
      a.e === b.e && a.f === b.f;
  }

  // Equal calls on equal arguments: the same objects, matrices of the same values, or objects
  // each frame made in the same place of its calls.
  function sameFrames(a, b) {
    if (a.length !== b.length) return false;
    const pairs = new Map();
    const paired = new Set();
    for (let i = 0; i < a.length; ++i) {
      const x = a[i];
      const y = b[i];
      if (x === y) continue;
      if (x instanceof Matrix && y instanceof Matrix && sameMatrix(x, y)) continue;
      if (!made.has(x) || !previousMade.has(y)) return false;
      if (pairs.has(x)) {
        if (pairs.get(x) !== y) return false;
      } else {
        if (paired.has(y)) return false;
        pairs.set(x, y);
        paired.add(y);
      }
    }
    return true;
  }

  // Stands for the making of an object in a frame's calls; run again, it does nothing.
  function making() {}

  function madeNow(object, args) {
    if (!inFrame) return object;
    made.add(object);
    hold(making, object, args);
    return object;
  }

  // What an argument's object holds can change only through calls seen here.
  function tracked(value) {
    return value instanceof Path2D || value instanceof CanvasGradient ||
      value instanceof CanvasPattern || value instanceof HTMLCanvasElement ||
      (window.OffscreenCanvas !== undefined && value instanceof OffscreenCanvas) ||
      (window.ImageBitmap !== undefined && value instanceof ImageBitmap);
  }

  function hold(fn, target, args) {
    frame.push(fn, target, args.length);
    for (const arg of args) {
      if (arg !== null && typeof arg === "object") {
        if (arg instanceof Matrix) {
          frame.push(DOMMatrix.fromMatrix(arg));
          continue;
        }
        // An image still loading, a video, image data: what they hold changes unseen.
        if (!tracked(arg)) uncertain = true;
      }
      frame.push(arg);
    }
  }

  // Runs the calls held so far. A call that fails fails alone, as it would have when made.
  function runHeld() {
    while (ran < frame.length) {
      const count = frame[ran + 2];
      try {
        frame[ran].apply(frame[ran + 1], frame.slice(ran + 3, ran + 3 + count));
      } catch (e) {
        // The engine went on after it, too.
      }
      ran += 3 + count;
    }
  }

  function buildMade() {
    for (let at = ran; at < frame.length; at += 3 + frame[at + 2]) {
      if (!made.has(frame[at + 1])) continue;
      try {
        frame[at].apply(frame[at + 1], frame.slice(at + 3, at + 3 + frame[at + 2]));
      } catch (e) {
        // As in runHeld.
      }
    }
  }

  // The stage: the canvas the engine shows, in its player's container.
  const stages = new WeakMap();
  function onStage(context) {
    let known = stages.get(context);
    if (known === undefined) {
      const canvas = context.canvas;
      known = canvas instanceof HTMLCanvasElement && canvas.getRootNode() instanceof ShadowRoot &&
        canvas.parentElement !== null && canvas.parentElement.id === "container";
      stages.set(context, known);
    }
    return known;
  }

  function call(kind, fn, target, args) {
    if (!inFrame) {
      if (kind === "draw" && hidden && onStage(target)) return undefined;
      if (kind !== "free" && kind !== "read" && kind !== "make") stale = true;
      return fn.apply(target, args);
    }
    switch (kind) {
      case "held":
      case "draw":
        hold(fn, target, args);
        return undefined;
      case "free":
        return fn.apply(target, args);
      case "make":
        return madeNow(fn.apply(target, args), args);
      case "read":
        runHeld();
        mustRun = true;
        return fn.apply(target, args);
      default:
        runHeld();
        mustRun = true;
        uncertain = true;
        return fn.apply(target, args);
    }
  }

  function wrapType(typeName, members) {
    const type = window[typeName];
    if (type === undefined) return;
    const proto = type.prototype;
    const kindOf = (name, fallback) => {
      if ((members.draw || []).includes(name)) return "draw";
      if ((members.held || []).includes(name)) return "held";
      if ((members.free || []).includes(name)) return "free";
      if ((members.read || []).includes(name)) return "read";
      if ((members.make || []).includes(name)) return "make";
      return fallback;
    };
    for (const name of Object.getOwnPropertyNames(proto)) {
      if (name === "constructor") continue;
      const descriptor = Object.getOwnPropertyDescriptor(proto, name);
      if (typeof descriptor.value === "function") {
        const kind = kindOf(name, "change");
        const fn = descriptor.value;
        proto[name] = function (...args) {
          return call(kind, fn, this, args);
        };
        continue;
      }
      const { get, set } = descriptor;
      if (!get && !set) continue;
      const wrapped = { configurable: true, enumerable: descriptor.enumerable };
      if (get) {
        const free = members.describingGetters || kindOf(name, "read") === "free";
        const kind = free ? "free" : "read";
        wrapped.get = function () {
          return call(kind, get, this, []);
        };
      }
      if (set) {
        const kind = kindOf(name, "change");
        wrapped.set = function (value) {
          call(kind, set, this, [value]);
        };
      }
      Object.defineProperty(proto, name, wrapped);
    }
  }

  for (const [typeName, members] of Object.entries(MEMBERS)) wrapType(typeName, members);

  const RealPath2D = window.Path2D;
  window.Path2D = new Proxy(RealPath2D, {
    construct(target, args, newTarget) {
      // A copy of a path takes what the path holds now.
      if (inFrame && args[0] instanceof RealPath2D) {
        runHeld();
        mustRun = true;
      }
      return madeNow(Reflect.construct(target, args, newTarget), args);
    },
  });

  // A snapshot of a canvas reads it; an SVG filter a canvas draws through changes with the
  // attributes of its elements.
  if (window.createImageBitmap !== undefined) {
    const create = window.createImageBitmap;
    window.createImageBitmap = function (...args) {
      return call("read", create, this, args);
    };
  }
  for (const name of ["setAttribute", "setAttributeNS", "removeAttribute", "removeAttributeNS"]) {
    const fn = Element.prototype[name];
    Element.prototype[name] = function (...args) {
      return this instanceof SVGElement ? call("change", fn, this, args) : fn.apply(this, args);
    };
  }

  function endFrame() {
    inFrame = false;
    if (frame.length === 0 && !mustRun && !uncertain) return;
    if (mustRun || uncertain || stale || !sameFrames(frame, previous)) {
      runHeld();
    } else {
      // An equal frame is on the canvases already. What the frame made is still built: the
      // engine may keep it for later frames.
      buildMade();
    }
    stale = uncertain;
    [previous, frame] = [frame, previous];
    [previousMade, made] = [made, previousMade];
    frame.length = 0;
    made.clear();
    ran = 0;
    mustRun = false;
    uncertain = false;
  }

  // A page hidden for a while may have given up what its canvases held: the first frame after
  // it is drawn whole.
  document.addEventListener("visibilitychange", () => {
    hidden = document.hidden;
    stale = true;
  });

  // The engine draws in its animation frame callbacks.
  const requestFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = function (callback) {
    return requestFrame.call(window, (time) => {
      inFrame = true;
      try {
        callback(time);
      } finally {
        endFrame();
      }
    });
  };
})();
