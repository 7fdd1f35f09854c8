import flash.display.Sprite;
import flash.text.TextField;
import flash.text.TextFormat;

/**
  On-screen log of what the probe saw, newest line last. Each line is also traced so the host can
  capture it through the engine's trace output.
**/
class LogView extends Sprite {
  static inline var kVisibleLines = 30;
  static inline var kMaxLineChars = 200;

  var m_status:TextField;
  var m_log:TextField;
  var m_lines:Array<String> = [];

  public function new(width:Int, height:Int) {
    super();
    mouseEnabled = false;
    mouseChildren = false;
    m_status = makeField(new TextFormat("_sans", 18, 0xFFFF66, true), 8, 4, width - 16, 28);
    m_log = makeField(new TextFormat("_typewriter", 15, 0xFFFFFF), 8, 34, width - 16, height - 40);
    setStatus("vorn probe");
  }

  public function setStatus(text:String):Void {
    m_status.text = text;
  }

  public function add(line:String):Void {
    line = oneLine(line);
    flash.Lib.trace(line);
    m_lines.push(line);
    if (m_lines.length > kVisibleLines)
      m_lines.splice(0, m_lines.length - kVisibleLines);
    m_log.text = m_lines.join("\n");
  }

  // Host arguments carry CR/LF (options XML) and can be long; one event must stay one line.
  static function oneLine(s:String):String {
    s = StringTools.replace(s, "\r", "\\r");
    s = StringTools.replace(s, "\n", "\\n");
    if (s.length > kMaxLineChars)
      s = s.substr(0, kMaxLineChars) + "...";
    return s;
  }

  function makeField(format:TextFormat, x:Int, y:Int, w:Int, h:Int):TextField {
    var tf = new TextField();
    tf.defaultTextFormat = format;
    tf.x = x;
    tf.y = y;
    tf.width = w;
    tf.height = h;
    tf.selectable = false;
    tf.mouseEnabled = false;
    tf.wordWrap = false;
    tf.multiline = true;
    addChild(tf);
    return tf;
  }
}
