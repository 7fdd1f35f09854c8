import flash.display.Loader;
import flash.display.Sprite;
import flash.media.SoundMixer;
import flash.utils.ByteArray;
import flash.utils.Endian;

private typedef Note = {at:Float, length:Float, midi:Int, volume:Float, decay:Float};

/** One sound being made: its notes mixed into samples, a few at a time. **/
private class Job {
  public var name:String;
  public var rate:Int;
  public var loops:Int;
  public var notes:Array<Note>;
  public var samples:flash.Vector<Float>;
  public var nextNote = 0;
  public var nextSample = 0;
  public var pcm = new ByteArray();

  public function new(name:String, rate:Int, seconds:Float, loops:Int, notes:Array<Note>) {
    this.name = name;
    this.rate = rate;
    this.loops = loops;
    this.notes = notes;
    samples = new flash.Vector<Float>(Std.int(seconds * rate), true);
    pcm.endian = Endian.LITTLE_ENDIAN;
  }
}

/**
  The game's sound, made in the movie: every effect and the music are notes mixed into samples
  at start, a little each frame. The engine plays no sample data a movie generates, but it
  plays the sounds of a movie it loads, so each sound is wrapped in a tiny movie of its own that
  starts it on its first frame.
**/
class Synth {
  static inline var kTable = 4096;
  static var s_sine:flash.Vector<Float>;

  var m_layer:Sprite;
  var m_jobs:Array<Job> = [];
  var m_ready:Map<String, {movie:ByteArray, seconds:Float}> = new Map();
  var m_playing:Array<{loader:Loader, until:Float}> = [];
  var m_clock = 0.0;
  var m_musicWanted = false;
  var m_musicPlaying = false;

  public function new(layer:Sprite) {
    m_layer = layer;
    if (s_sine == null) {
      s_sine = new flash.Vector<Float>(kTable, true);
      for (i in 0...kTable)
        s_sine[i] = Math.sin(2 * Math.PI * i / kTable);
    }
    SoundMixer.soundTransform = new flash.media.SoundTransform(0.7);
    // Effects first: they are short and wanted at once; the music can come a moment later.
    m_jobs.push(new Job("click", 22050, 0.08, 0, [note(0, 0.08, 84, 0.35, 30)]));
    m_jobs.push(new Job("lantern", 22050, 0.3, 0, [note(0, 0.3, 79, 0.45, 12), note(0, 0.3, 91, 0.15, 18)]));
    m_jobs.push(new Job("hint", 22050, 0.35, 0, [note(0, 0.17, 76, 0.4, 10), note(0.15, 0.2, 83, 0.4, 10)]));
    m_jobs.push(new Job("menu", 22050, 0.25, 0, [note(0, 0.12, 67, 0.35, 14), note(0.1, 0.15, 72, 0.35, 14)]));
    m_jobs.push(new Job("complete", 22050, 1.2, 0, [
      note(0, 0.5, 72, 0.4, 4), note(0.15, 0.5, 76, 0.4, 4), note(0.3, 0.5, 79, 0.4, 4),
      note(0.45, 0.75, 84, 0.45, 3)
    ]));
    m_jobs.push(music());
  }

  /** Makes sound for at most `budgetMs` of this frame, and lets finished effects go. **/
  public function step(dt:Float, budgetMs:Int):Void {
    m_clock += dt;
    var i = m_playing.length;
    while (i-- > 0) {
      if (m_playing[i].until <= m_clock) {
        var loader = m_playing[i].loader;
        m_layer.removeChild(loader);
        loader.unload();
        m_playing.splice(i, 1);
      }
    }
    var start = flash.Lib.getTimer();
    while (m_jobs.length > 0 && flash.Lib.getTimer() - start < budgetMs) {
      if (work(m_jobs[0])) {
        var job = m_jobs.shift();
        var seconds = job.samples.length / job.rate;
        m_ready.set(job.name, {movie: wrap(job), seconds: seconds});
        if (job.name == "music" && m_musicWanted)
          startMusic();
      }
    }
  }

  public function play(name:String):Void {
    var sound = m_ready.get(name);
    if (sound != null)
      load(sound.movie, m_clock + sound.seconds + 0.5);
  }

  public function startMusic():Void {
    m_musicWanted = true;
    var music = m_ready.get("music");
    if (music == null || m_musicPlaying)
      return;
    m_musicPlaying = true;
    load(music.movie, Math.POSITIVE_INFINITY);
  }

  /** Silence: the music, and whatever effect still sounds. **/
  public function stopAll():Void {
    m_musicWanted = false;
    m_musicPlaying = false;
    SoundMixer.stopAll();
    for (p in m_playing) {
      m_layer.removeChild(p.loader);
      p.loader.unload();
    }
    m_playing = [];
  }

  function load(movie:ByteArray, until:Float):Void {
    var loader = new Loader();
    movie.position = 0;
    loader.loadBytes(movie);
    m_layer.addChild(loader);
    m_playing.push({loader: loader, until: until});
  }

  // A calm loop in C major: a bass note and a pad per bar, a pentatonic line of eighths above.
  static function music():Job {
    var beat = 0.6;
    var notes:Array<Note> = [];
    var bars = [[48, 60, 64, 67], [45, 57, 60, 64], [41, 57, 60, 65], [43, 55, 59, 62]];
    var line = [72, 76, 79, 76, 74, 72, 69, 72, 69, 72, 76, 74, 72, 69, 67, 69,
                69, 72, 74, 72, 69, 67, 65, 67, 67, 71, 74, 72, 71, 67, 62, 67];
    for (bar in 0...4) {
      var t = bar * 4 * beat;
      var chord = bars[bar];
      notes.push(note(t, 4 * beat, chord[0], 0.32, 0.8));
      for (k in 1...4)
        notes.push(note(t, 4 * beat, chord[k], 0.06, 0.5));
      for (e in 0...8)
        notes.push(note(t + e * beat / 2, beat, line[bar * 8 + e], 0.14, 3));
    }
    return new Job("music", 11025, 16 * beat, 65535, notes);
  }

  static function note(at:Float, length:Float, midi:Int, volume:Float, decay:Float):Note {
    return {at: at, length: length, midi: midi, volume: volume, decay: decay};
  }

  // One note mixed in, or (once all are) a slice of the samples turned into 16-bit PCM.
  // True when the job is done.
  static function work(job:Job):Bool {
    var samples = job.samples;
    var total = samples.length;
    if (job.nextNote < job.notes.length) {
      var n = job.notes[job.nextNote++];
      var first = Std.int(n.at * job.rate);
      var count = Std.int(n.length * job.rate);
      var step = 440 * Math.pow(2, (n.midi - 69) / 12) * kTable / job.rate;
      var attack = job.rate * 0.004;
      var fall = Math.exp(-n.decay / job.rate);
      var phase = 0.0;
      var level = n.volume;
      for (i in 0...count) {
        var at = (first + i) % total;
        var gain = i < attack ? level * i / attack : level;
        // The last tenth of a note fades, so no note ends in a click.
        if (i > count * 0.9)
          gain *= (count - i) / (count * 0.1);
        samples[at] += s_sine[Std.int(phase) & (kTable - 1)] * gain;
        phase += step;
        level *= fall;
      }
      return false;
    }
    var end = job.nextSample + 4096;
    if (end > total)
      end = total;
    var pcm = job.pcm;
    for (i in job.nextSample...end) {
      var v = samples[i];
      if (v > 1)
        v = 1;
      else if (v < -1)
        v = -1;
      pcm.writeShort(Std.int(v * 32000));
    }
    job.nextSample = end;
    return end == total;
  }

  // The tiny movie around a sound: a sound definition and the tag that starts it.
  static function wrap(job:Job):ByteArray {
    var swf = new ByteArray();
    swf.endian = Endian.LITTLE_ENDIAN;
    swf.writeUTFBytes("FWS");
    swf.writeByte(9);
    swf.writeUnsignedInt(0); // the length, filled in below
    swf.writeByte(0x08); // an empty frame rectangle
    swf.writeByte(0x00);
    swf.writeShort(30 << 8);
    swf.writeShort(1);
    var attributes = bytes();
    attributes.writeUnsignedInt(0);
    tag(swf, 69, attributes);
    var define = bytes();
    define.writeShort(1);
    // Uncompressed little-endian, 16-bit, mono; the rate code: 1 is 11 kHz, 2 is 22 kHz.
    define.writeByte((3 << 4) | ((job.rate == 22050 ? 2 : 1) << 2) | (1 << 1));
    define.writeUnsignedInt(job.samples.length);
    define.writeBytes(job.pcm);
    tag(swf, 14, define);
    var start = bytes();
    start.writeShort(1);
    start.writeByte(job.loops > 0 ? 0x04 : 0x00);
    if (job.loops > 0)
      start.writeShort(job.loops);
    tag(swf, 15, start);
    tag(swf, 1, null);
    tag(swf, 0, null);
    swf.position = 4;
    swf.writeUnsignedInt(swf.length);
    swf.position = 0;
    job.samples = null;
    job.pcm = null;
    return swf;
  }

  static function bytes():ByteArray {
    var b = new ByteArray();
    b.endian = Endian.LITTLE_ENDIAN;
    return b;
  }

  static function tag(swf:ByteArray, code:Int, body:Null<ByteArray>):Void {
    var length = body == null ? 0 : Std.int(body.length);
    swf.writeShort((code << 6) | 0x3F);
    swf.writeUnsignedInt(length);
    if (length > 0)
      swf.writeBytes(body);
  }
}
