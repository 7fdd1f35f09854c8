import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.SecurityErrorEvent;
import flash.net.URLLoader;
import flash.net.URLRequest;

class Profile {
  public var id:String;
  public var name:String;
  /** Best score of each level, by level index; 0 while the level is not done. **/
  public var best:Array<Int> = [];

  public function new(id:String, name:String) {
    this.id = id;
    this.name = name;
  }

  public function total():Int {
    var sum = 0;
    for (b in best)
      sum += b;
    return sum;
  }

  /** Levels are played in order: the first one not done yet is the last one open. **/
  public function opened(level:Int):Bool {
    return level == 0 || bestOf(level - 1) > 0;
  }

  public function bestOf(level:Int):Int {
    return level < best.length && best[level] > 0 ? best[level] : 0;
  }

  public function fileName():String {
    return "profiles/" + id;
  }
}

/**
  What the game keeps in the host's save folder: the options (handed over by the host at start),
  the list of players ("players") and each player's best scores ("profiles/<id>"), read back
  through the folder URL the host gives.
**/
class SaveData {
  public static inline var kMaxProfiles = 5;

  public var sound = true;
  public var music = true;
  public var speech = false;
  public var feedback = false;
  public var profiles:Array<Profile> = [];
  public var current:Null<Profile>;

  var m_folderUrl:String;
  // Nothing is saved before the saves were read: what the game holds until then is empty, and
  // writing it would wipe the player's scores (a window closed while the game starts).
  var m_loaded = false;
  // Loaders in flight, kept so nothing collects them before they report.
  var m_loaders:Array<URLLoader> = [];

  public function new() {}

  public function readOptions(text:String):Void {
    var root = Xmlish.root(text);
    if (root == null)
      return;
    sound = flag(root, "sound", sound);
    music = flag(root, "music", music);
    speech = flag(root, "speech", speech);
    feedback = flag(root, "feedback", feedback);
  }

  public function saveOptions():Void {
    if (!m_loaded)
      return;
    HostLink.save("options", ' sound="' + bit(sound) + '" music="' + bit(music) + '" speech="'
      + bit(speech) + '" feedback="' + bit(feedback) + '"', "");
  }

  /** Reads the players and their scores from the save folder at `url`, then calls `done`. **/
  public function load(url:String, done:Void->Void):Void {
    m_folderUrl = url;
    var finish = function() {
      m_loaded = true;
      done();
    };
    read("players", function(text) {
      var root = text == null ? null : Xmlish.root(text);
      profiles = [];
      if (root != null) {
        for (p in root.elementsNamed("player")) {
          var id = p.get("id");
          var name = p.get("name");
          if (id != null && name != null && validId(id) && profiles.length < kMaxProfiles)
            profiles.push(new Profile(id, name));
        }
      }
      current = find(root == null ? null : root.get("current"));
      if (current == null && profiles.length > 0)
        current = profiles[0];
      var waiting = profiles.length;
      if (waiting == 0) {
        finish();
        return;
      }
      for (profile in profiles) {
        read(profile.fileName(), function(text) {
          readScores(profile, text);
          if (--waiting == 0)
            finish();
        });
      }
    });
  }

  public function savePlayers():Void {
    if (!m_loaded)
      return;
    var body = new StringBuf();
    for (p in profiles)
      body.add('<player id="' + Xmlish.attr(p.id) + '" name="' + Xmlish.attr(p.name) + '"/>');
    HostLink.save("players", current == null ? "" : ' current="' + Xmlish.attr(current.id) + '"',
      body.toString());
  }

  public function saveScores(profile:Profile):Void {
    if (!m_loaded)
      return;
    var body = new StringBuf();
    for (i in 0...profile.best.length) {
      if (profile.best[i] > 0)
        body.add('<level n="' + (i + 1) + '" best="' + profile.best[i] + '"/>');
    }
    HostLink.save(profile.fileName(), ' name="' + Xmlish.attr(profile.name) + '"', body.toString());
  }

  public function saveAll():Void {
    saveOptions();
    savePlayers();
    for (p in profiles)
      saveScores(p);
  }

  public function addProfile(name:String):Profile {
    var next = 1;
    for (p in profiles) {
      var n = Std.parseInt(p.id.substr(1));
      if (n != null && n >= next)
        next = n + 1;
    }
    var profile = new Profile("p" + next, name);
    profiles.push(profile);
    current = profile;
    savePlayers();
    saveScores(profile);
    return profile;
  }

  public function removeProfile(profile:Profile):Void {
    profiles.remove(profile);
    if (current == profile)
      current = profiles.length > 0 ? profiles[0] : null;
    HostLink.delete(profile.fileName());
    savePlayers();
  }

  public function choose(profile:Profile):Void {
    current = profile;
    savePlayers();
  }

  function find(id:Null<String>):Null<Profile> {
    for (p in profiles)
      if (p.id == id)
        return p;
    return null;
  }

  static function readScores(profile:Profile, text:Null<String>):Void {
    var root = text == null ? null : Xmlish.root(text);
    if (root == null)
      return;
    for (level in root.elementsNamed("level")) {
      var n = Std.parseInt(level.get("n"));
      var best = Std.parseInt(level.get("best"));
      if (n != null && best != null && n >= 1 && n <= Levels.count && best > 0) {
        while (profile.best.length < n)
          profile.best.push(0);
        profile.best[n - 1] = best;
      }
    }
  }

  // Ids name files below the save folder: only what the game itself makes is taken back.
  static function validId(id:String):Bool {
    return ~/^p[0-9]{1,6}$/.match(id);
  }

  /** Reads one file of the save folder; `then` gets its text, or null when there is none. **/
  function read(name:String, then:Null<String>->Void):Void {
    if (m_folderUrl == null || m_folderUrl == "") {
      then(null);
      return;
    }
    var loader = new URLLoader();
    m_loaders.push(loader);
    var finish = function(text:Null<String>) {
      m_loaders.remove(loader);
      then(text);
    };
    loader.addEventListener(Event.COMPLETE, function(_) finish(Std.string(loader.data)));
    loader.addEventListener(IOErrorEvent.IO_ERROR, function(_) finish(null));
    loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(_) finish(null));
    try {
      loader.load(new URLRequest(m_folderUrl + name));
    } catch (e:Dynamic) {
      finish(null);
    }
  }

  static function flag(root:Xml, name:String, fallback:Bool):Bool {
    var v = root.get(name);
    return v == null ? fallback : v == "1";
  }

  static function bit(b:Bool):String {
    return b ? "1" : "0";
  }
}
