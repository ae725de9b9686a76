<?xml version="1.0" encoding="UTF-8"?>
<tileset name="outside" tilewidth="8" tileheight="8">
  <image source="tiles.png" width="32" height="16"/>
  <tile id="2"><properties><property name="kind" value="door"/></properties></tile>
</tileset>
