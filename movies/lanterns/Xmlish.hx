/** Escaping and unescaping for the small XML documents the game saves. **/
class Xmlish {
  public static function attr(s:String):String {
    return StringTools.replace(StringTools.replace(StringTools.replace(StringTools.replace(s, "&",
      "&amp;"), "<", "&lt;"), ">", "&gt;"), '"', "&quot;");
  }

  /**
    A save file holds the game's document as the host stored it: escaped once more, with CR LF
    line ends. This gives the document back.
  **/
  public static function unescapeStored(s:String):String {
    s = StringTools.trim(s);
    if (!StringTools.startsWith(s, "&lt;"))
      return s;
    var out = new StringBuf();
    var i = 0;
    while (i < s.length) {
      var c = s.charAt(i);
      if (c != "&") {
        out.add(c);
        i++;
        continue;
      }
      var end = s.indexOf(";", i);
      if (end < 0) {
        out.add(s.substr(i));
        break;
      }
      var entity = s.substring(i + 1, end);
      switch (entity) {
        case "lt": out.add("<");
        case "gt": out.add(">");
        case "quot": out.add('"');
        case "apos": out.add("'");
        case "amp": out.add("&");
        default:
          if (StringTools.startsWith(entity, "#")) {
            var code = StringTools.startsWith(entity, "#x") ? Std.parseInt("0x" + entity.substr(2))
              : Std.parseInt(entity.substr(1));
            if (code != null)
              out.add(String.fromCharCode(code));
          } else {
            out.add("&" + entity + ";");
          }
      }
      i = end + 1;
    }
    return out.toString();
  }

  /** The root element of `text`, or null when it is not a document. **/
  public static function root(text:String):Null<Xml> {
    try {
      return Xml.parse(unescapeStored(text)).firstElement();
    } catch (e:Dynamic) {
      return null;
    }
  }
}
